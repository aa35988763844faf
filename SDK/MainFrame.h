#pragma once

#include "SDK/Export.h"

#include <boost/signals2/signal.hpp>

class QWidget;

namespace QB::SDK {

class IContextMenu;
class IContextMenuManager;
class IDockManager;
class IFileTemplates;
class IMenu;
class IOutputPane;
class IProgress;

/// The getters may be called in any thread. The signals fire in the GUI thread after InitComponent, in this order.
class QB_EXPORT IMainFrame {
public:
    /// The parent of every dialog.
    virtual QWidget* GetMainWindow() = 0;
    virtual IDockManager* GetDockManager() = 0;
    virtual IContextMenuManager* GetContextMenuManager() = 0;
    virtual IOutputPane* GetOutputPane() = 0;
    virtual IProgress* GetProgress() = 0;
    virtual IFileTemplates* GetFileTemplates() = 0;

    boost::signals2::signal<void(IMainFrame*)> sigMainFrameCreated;
    /// Both pass the menu bar; the second is for the entries that concern documents.
    boost::signals2::signal<void(IMenu*)> sigFillMainMenu;
    boost::signals2::signal<void(IMenu*)> sigFillDSMenu;
    /// Passes the context menu of the editor's tabs.
    boost::signals2::signal<void(IContextMenu*)> sigFillMDITabContextMenu;
    boost::signals2::signal<void(IContextMenuManager*)> sigCreateContextMenus;

protected:
    ~IMainFrame() = default;
};

} // namespace QB::SDK

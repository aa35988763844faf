#pragma once

#include "SDK/Export.h"

#include "SDK/Component.h"

#include <boost/signals2/signal.hpp>

namespace QB::SDK {

class IDocument;
class IDocumentManager;
class IFileMonitor;
class IFindInFiles;
class IImageList;
class IMainFrame;
class IPreferenceManager;
class IPropertyGrid;
class ISettingsStore;
class IStopHoldManager;

/// The host. Its Qt application instance implements this, and it owns everything that it returns. The getters of the
/// services may be called in any thread.
class QB_EXPORT IApplication {
public:
    virtual IMainFrame* GetMainFrame() = 0;
    virtual IDocumentManager* GetDocumentManager() = 0;
    virtual ISettingsStore* GetSettingsStore() = 0;
    virtual IPreferenceManager* GetPreferenceManager() = 0;
    virtual IPropertyGrid* GetPropertyGrid() = 0;
    virtual IImageList* GetImageList() = 0;
    virtual IFileMonitor* GetFileMonitor() = 0;
    virtual IFindInFiles* GetFindInFiles() = 0;
    virtual IStopHoldManager* GetStopHoldManager() = 0;
    /// Empty for an unknown name.
    virtual std::weak_ptr<IComponent1<IApplication>> GetComponent(const std::wstring& name) = 0;
    /// Ends with a separator.
    virtual std::wstring GetSettingsFolder() = 0;
    /// What to multiply sizes in pixels by; 1 at 96 dots per inch.
    virtual double GetScaleFactor() = 0;

    /// Fires for every document that is opened or reopened.
    boost::signals2::signal<void(IDocument*)> sigDocumentOpened;
    /// Asks every background thread to end. May fire in any thread.
    boost::signals2::signal<void()> sigStopThreads;

protected:
    ~IApplication() = default;
};

} // namespace QB::SDK

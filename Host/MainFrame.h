#pragma once

#include "SDK/FileServices.h"
#include "SDK/MainFrame.h"
#include "SDK/SettingsStore.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class CContextMenu;
class CContextMenuManager;
class CDockManager;
class CMenu;
class COutputPane;
class CProgress;
class QDockWidget;
class QMenu;

/// A few templates for new files.
class CFileTemplates final : public QB::SDK::IFileTemplates {
public:
    std::vector<QB::SDK::SFileTemplate> GetTemplates() override;
    std::wstring GetExtension(const std::wstring& templateName) override;
    std::wstring GetText(const std::wstring& templateName) override;
};

/// The main window with its menus, panels, output pane and progress display. The getters may be called in any thread;
/// everything else belongs to the GUI thread.
class CMainFrame : public QMainWindow, public QB::SDK::IMainFrame {
public:
    CMainFrame();
    ~CMainFrame() override;

    QWidget* GetMainWindow() override { return this; }
    QB::SDK::IDockManager* GetDockManager() override;
    QB::SDK::IContextMenuManager* GetContextMenuManager() override;
    QB::SDK::IOutputPane* GetOutputPane() override;
    QB::SDK::IProgress* GetProgress() override;
    QB::SDK::IFileTemplates* GetFileTemplates() override;

    COutputPane& OutputPane() { return *m_output; }
    CProgress& Progress() { return *m_progress; }
    CDockManager& Docks() { return *m_docks; }
    CMenu& MenuBarMenu() { return *m_menuBar; }
    CContextMenu& TabContextMenu() { return *m_tabMenu; }
    QMenu* FileMenu() const { return m_fileMenu; }
    QMenu* ToolsMenu() const { return m_toolsMenu; }
    QMenu* NewFileMenu() const { return m_newFileMenu; }

    /// A panel of the host itself.
    QDockWidget* AddHostPanel(const QString& title, QWidget* widget, Qt::DockWidgetArea area);
    /// What closing the window does instead of closing it; without one it closes.
    void SetQuitHandler(std::function<void()> handler) { m_quitHandler = std::move(handler); }
    /// Asks every toolbar button for its state.
    void UpdateCommandStates();
    /// The size and place of the window and of its panels, from one run to the next.
    void SaveLayout(QB::SDK::ISettingsStore& settings);
    void RestoreLayout(QB::SDK::ISettingsStore& settings);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();

    COutputPane* m_output;
    CProgress* m_progress;
    std::unique_ptr<CDockManager> m_docks;
    std::unique_ptr<CContextMenuManager> m_contextMenus;
    std::unique_ptr<CMenu> m_menuBar;
    std::unique_ptr<CContextMenu> m_tabMenu;
    CFileTemplates m_templates;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_newFileMenu = nullptr;
    std::function<void()> m_quitHandler;
};

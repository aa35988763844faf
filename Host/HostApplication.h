#pragma once

#include "SDK/Application.h"

#include <QApplication>

#include <map>
#include <memory>

class CDocumentManager;
class CFindInFiles;
class CImageList;
class CMainFrame;
class CPreferenceManager;
class CPropertyGrid;
class CSettingsStore;
class CStopHoldManager;

/// How the host keeps its state.
struct SHostOptions {
    /// Where settings, preferences and the workspace live; made when missing.
    QString settingsFolder;
    /// False keeps protected strings in memory only, as the tests want; true tries the system keyring first.
    bool useKeyring = true;
    /// False leaves the main window hidden, as the tests want.
    bool showMainWindow = true;
};

/// The stand-in host: the Qt application instance is the IApplication, so a plug-in reaches it with
/// dynamic_cast<IApplication*>(QCoreApplication::instance()). It owns every service, and they live as long as it.
/// Components are run through CComponentHost (Host/ComponentHost.h).
class CHostApplication : public QApplication, public QB::SDK::IApplication {
public:
    CHostApplication(int& argc, char** argv, const SHostOptions& options);
    ~CHostApplication() override;

    /// The running host; null when there is none.
    static CHostApplication* Instance();

    QB::SDK::IMainFrame* GetMainFrame() override;
    QB::SDK::IDocumentManager* GetDocumentManager() override;
    QB::SDK::ISettingsStore* GetSettingsStore() override;
    QB::SDK::IPreferenceManager* GetPreferenceManager() override;
    QB::SDK::IPropertyGrid* GetPropertyGrid() override;
    QB::SDK::IImageList* GetImageList() override;
    QB::SDK::IFileMonitor* GetFileMonitor() override;
    QB::SDK::IFindInFiles* GetFindInFiles() override;
    QB::SDK::IStopHoldManager* GetStopHoldManager() override;
    std::weak_ptr<QB::SDK::IComponent1<QB::SDK::IApplication>> GetComponent(const std::wstring& name) override;
    std::wstring GetSettingsFolder() override;
    double GetScaleFactor() override;

    /// The same services with their full types, for the host's own parts and for tests.
    CMainFrame& MainFrame() { return *m_mainFrame; }
    CDocumentManager& Documents() { return *m_documents; }
    CSettingsStore& Settings() { return *m_settings; }
    CPreferenceManager& Preferences() { return *m_preferences; }
    CPropertyGrid& PropertyGrid() { return *m_propertyGrid; }
    CStopHoldManager& StopHolds() { return *m_stopHolds; }
    CFindInFiles& FindInFiles() { return *m_findInFiles; }

    /// GUI thread. The host keeps only a weak reference.
    void RegisterComponent(const std::shared_ptr<QB::SDK::IComponent1<QB::SDK::IApplication>>& component);
    void UnregisterComponent(const std::wstring& name);

private:
    QString m_settingsFolder;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CPreferenceManager> m_preferences;
    std::unique_ptr<CImageList> m_images;
    std::unique_ptr<CStopHoldManager> m_stopHolds;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<CPropertyGrid> m_propertyGrid;
    std::unique_ptr<CDocumentManager> m_documents;
    std::unique_ptr<CFindInFiles> m_findInFiles;
    std::map<std::wstring, std::weak_ptr<QB::SDK::IComponent1<QB::SDK::IApplication>>> m_components;
};

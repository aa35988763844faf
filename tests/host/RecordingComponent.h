/*
 * Gives tests a component whose calls from the host end up in a shared log of names, so a test can
 * compare their order. CRecordingLoaded is what the host holds; it creates the
 * CRecordingComponent, passes it on and logs the calls for settings and shutdown. On InitComponent
 * the component connects to the signals of the frame and the application, and from then on each
 * signal adds its name and runs the hook for it, if there is one.
 */
#pragma once

#include "SDK/Application.h"
#include "SDK/Component.h"
#include "SDK/MainFrame.h"

#include <functional>
#include <string>
#include <vector>

/// A component that writes down what the host does to it, and runs what a test hands it at each stage.
class CRecordingComponent final : public QB::SDK::IComponent1<QB::SDK::IApplication> {
public:
    // Any hook may stay empty; the signal is then logged and nothing else happens.
    struct SHooks {
        std::function<void(QB::SDK::IMainFrame*)> mainFrameCreated;
        std::function<void(QB::SDK::IMenu*)> fillMainMenu;
        std::function<void(QB::SDK::IMenu*)> fillDSMenu;
        std::function<void(QB::SDK::IContextMenu*)> fillTabMenu;
        std::function<void(QB::SDK::IContextMenuManager*)> createContextMenus;
    };

    // The log is kept by reference and must outlive the component, while the hooks are moved in
    // and belong to it.
    CRecordingComponent(std::vector<std::string>& log, SHooks hooks) : m_log(log), m_hooks(std::move(hooks)) {}

    void InitComponent(QB::SDK::IApplication* application) override
    {
        using namespace QB::SDK;
        m_log.push_back("InitComponent");
        IMainFrame* frame = application->GetMainFrame();
        m_connections.emplace_back(frame->sigMainFrameCreated.connect([this](IMainFrame* created) {
            // The name is logged before the hook runs, so whatever the hook itself causes to be
            // logged comes after it.
            m_log.push_back("MainFrameCreated");
            if (m_hooks.mainFrameCreated)
                m_hooks.mainFrameCreated(created);
        }));
        m_connections.emplace_back(frame->sigFillMainMenu.connect([this](IMenu* menu) {
            m_log.push_back("FillMainMenu");
            if (m_hooks.fillMainMenu)
                m_hooks.fillMainMenu(menu);
        }));
        m_connections.emplace_back(frame->sigFillDSMenu.connect([this](IMenu* menu) {
            m_log.push_back("FillDSMenu");
            if (m_hooks.fillDSMenu)
                m_hooks.fillDSMenu(menu);
        }));
        m_connections.emplace_back(frame->sigFillMDITabContextMenu.connect([this](IContextMenu* menu) {
            m_log.push_back("FillMDITabContextMenu");
            if (m_hooks.fillTabMenu)
                m_hooks.fillTabMenu(menu);
        }));
        m_connections.emplace_back(frame->sigCreateContextMenus.connect([this](IContextMenuManager* manager) {
            m_log.push_back("CreateContextMenus");
            if (m_hooks.createContextMenus)
                m_hooks.createContextMenus(manager);
        }));
        // This signal belongs to the application, not the frame, and has no hook.
        m_connections.emplace_back(application->sigStopThreads.connect([this] { m_log.push_back("StopThreads"); }));
    }
    std::wstring GetComponentName() override { return L"IRecorder"; }

private:
    std::vector<std::string>& m_log;
    SHooks m_hooks;
    // The slots capture this, so they must not outlive the component. Each scoped_connection
    // disconnects when destroyed, and as the last member this vector goes first, while the hooks
    // and the log reference are still there.
    std::vector<boost::signals2::scoped_connection> m_connections;
};

class CRecordingLoaded final : public QB::SDK::ILoadedComponent {
public:
    explicit CRecordingLoaded(std::vector<std::string>& log, CRecordingComponent::SHooks hooks = {})
        : m_log(log), m_component(std::make_shared<CRecordingComponent>(log, std::move(hooks)))
    {
    }
    // Logged apart from Destroy, so a test can tell the host's call from the actual end of the
    // object.
    ~CRecordingLoaded() override { m_log.push_back("destructor"); }

    // Hands out a shared reference; after Destroy() the result is null.
    std::shared_ptr<QB::SDK::IComponent1<QB::SDK::IApplication>> GetComponent() override { return m_component; }
    void LoadSettings() override { m_log.push_back("LoadSettings"); }
    void SaveSettings() override { m_log.push_back("SaveSettings"); }
    void StopThreadComponent() override { m_log.push_back("StopThreadComponent"); }
    void Destroy() override
    {
        m_log.push_back("Destroy");
        // Gives up only this reference. The component and its connections last until the host has
        // let go of its own copies too.
        m_component.reset();
    }

private:
    std::vector<std::string>& m_log;
    std::shared_ptr<CRecordingComponent> m_component;
};

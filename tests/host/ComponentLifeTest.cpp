#include "Host/ComponentHost.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"

#include "SDK/Application.h"
#include "SDK/MainFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QB::SDK;

namespace {

/// A component that writes down what the host does to it.
class CRecordingComponent final : public IComponent1<IApplication> {
public:
    explicit CRecordingComponent(std::vector<std::string>& log) : m_log(log) {}

    void InitComponent(IApplication* application) override
    {
        m_log.push_back("InitComponent");
        IMainFrame* frame = application->GetMainFrame();
        m_connections.emplace_back(
            frame->sigMainFrameCreated.connect([this](IMainFrame*) { m_log.push_back("MainFrameCreated"); }));
        m_connections.emplace_back(frame->sigFillMainMenu.connect([this](IMenu*) { m_log.push_back("FillMainMenu"); }));
        m_connections.emplace_back(frame->sigFillDSMenu.connect([this](IMenu*) { m_log.push_back("FillDSMenu"); }));
        m_connections.emplace_back(frame->sigFillMDITabContextMenu.connect(
            [this](IContextMenu*) { m_log.push_back("FillMDITabContextMenu"); }));
        m_connections.emplace_back(frame->sigCreateContextMenus.connect(
            [this](IContextMenuManager*) { m_log.push_back("CreateContextMenus"); }));
        m_connections.emplace_back(application->sigStopThreads.connect([this] { m_log.push_back("StopThreads"); }));
    }
    std::wstring GetComponentName() override { return L"IRecorder"; }

private:
    std::vector<std::string>& m_log;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

class CRecordingLoaded final : public ILoadedComponent {
public:
    explicit CRecordingLoaded(std::vector<std::string>& log)
        : m_log(log), m_component(std::make_shared<CRecordingComponent>(log))
    {
    }
    ~CRecordingLoaded() override { m_log.push_back("destructor"); }

    std::shared_ptr<IComponent1<IApplication>> GetComponent() override { return m_component; }
    void LoadSettings() override { m_log.push_back("LoadSettings"); }
    void SaveSettings() override { m_log.push_back("SaveSettings"); }
    void StopThreadComponent() override { m_log.push_back("StopThreadComponent"); }
    void Destroy() override
    {
        m_log.push_back("Destroy");
        m_component.reset();
    }

private:
    std::vector<std::string>& m_log;
    std::shared_ptr<CRecordingComponent> m_component;
};

} // namespace

TEST(ComponentHost, RunsTheStagesOfAComponentInOrderAndFindsItByName)
{
    std::vector<std::string> log;
    CHostApplication& host = *CHostApplication::Instance();
    {
        CComponentHost components(host);
        components.Add(std::make_unique<CRecordingLoaded>(log));
        components.Start();
        EXPECT_FALSE(host.GetComponent(L"IRecorder").expired());
        EXPECT_TRUE(host.GetComponent(L"IOther").expired());
        EXPECT_EQ(dynamic_cast<IApplication*>(QCoreApplication::instance()), &host);
        components.Stop();
        EXPECT_TRUE(host.GetComponent(L"IRecorder").expired());
    }
    const std::vector<std::string> expected = {"InitComponent",       "LoadSettings", "MainFrameCreated",
                                               "FillMainMenu",        "FillDSMenu",   "FillMDITabContextMenu",
                                               "CreateContextMenus",  "SaveSettings", "StopThreads",
                                               "StopThreadComponent", "Destroy",      "destructor"};
    EXPECT_EQ(log, expected);
}

// A plug-in built as the real one is, with hidden symbols, to show that the host's exceptions and interfaces cross the
// border of a shared library.
#include "SDK/Application.h"
#include "SDK/Component.h"
#include "SDK/DocumentManager.h"
#include "SDK/Exception.h"
#include "SDK/Export.h"
#include "SDK/MainFrame.h"
#include "SDK/OutputPane.h"

#include <QCoreApplication>

using namespace QB::SDK;

namespace {

class CProbe final : public IComponent1<IApplication> {
public:
    void InitComponent(IApplication* application) override
    {
        IOutputPane* output = application->GetMainFrame()->GetOutputPane();
        // This casts from Qt's application object across to the interface, which works only if the
        // host and this library agree on the type information. Equal pointers then show that it is
        // the same object.
        const bool found = dynamic_cast<IApplication*>(QCoreApplication::instance()) == application;
        output->AddMessage(found ? L"probe: host found" : L"probe: host not found", LevelNote);
        // The path does not exist, so an exception is expected. The last handler tells an
        // exception whose type was not recognised here from one that never came.
        try {
            application->GetDocumentManager()->OpenDocument(L"/nonexistent/probe.txt", 0, 0);
            output->AddMessage(L"probe: nothing thrown", LevelError);
        } catch (const QB::Base::CException& error) {
            output->AddMessage(L"probe: caught " + error.GetMessage(), LevelNote);
        } catch (...) {
            output->AddMessage(L"probe: caught something else", LevelError);
        }
    }
    std::wstring GetComponentName() override { return L"IProbe"; }
};

class CLoadedProbe final : public ILoadedComponent {
public:
    std::shared_ptr<IComponent1<IApplication>> GetComponent() override { return m_probe; }
    void LoadSettings() override {}
    void SaveSettings() override {}
    void StopThreadComponent() override {}
    // Drops only this object's share: a caller that still holds the pointer from GetComponent
    // keeps the probe alive.
    void Destroy() override { m_probe.reset(); }

private:
    std::shared_ptr<CProbe> m_probe = std::make_shared<CProbe>();
};

} // namespace

// C linkage keeps the name unmangled, so that it can be looked up in the loaded library.
extern "C" QB_EXPORT ILoadedComponent* QBCreateComponent()
{
    return new CLoadedProbe;
}

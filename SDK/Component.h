#pragma once

#include "SDK/Export.h"

#include <memory>
#include <string>

namespace QB::SDK {

class IApplication;

template <class Application>
class QB_EXPORT IComponent1 {
public:
    IComponent1() = default;
    IComponent1(const IComponent1&) = default;
    IComponent1& operator=(const IComponent1&) = default;
    IComponent1& operator=(IComponent1&&) noexcept = default;

    virtual void InitComponent(Application* application) = 0;
    /// The name under which IApplication::GetComponent finds the component.
    virtual std::wstring GetComponentName() = 0;

protected:
    ~IComponent1() = default;
};

extern template class IComponent1<IApplication>;

/// A component with the stages of its life, as a plug-in hands it to a host that does not link against it.
///
/// The host calls, in the GUI thread: InitComponent, LoadSettings, the signals of IMainFrame and, at the end,
/// SaveSettings, IApplication::sigStopThreads, StopThreadComponent, Destroy and the destructor. The last two are never
/// called while a call into the component is still on the stack, so the host first closes open dialogs and returns to
/// its main loop. The host's services outlive the component, and the library stays loaded.
class QB_EXPORT ILoadedComponent {
public:
    /// Destroys the component.
    virtual ~ILoadedComponent() = default;

    virtual std::shared_ptr<IComponent1<IApplication>> GetComponent() = 0;
    virtual void LoadSettings() = 0;
    virtual void SaveSettings() = 0;
    virtual void StopThreadComponent() = 0;
    virtual void Destroy() = 0;
};

/// A plug-in's one C entry point. The Qt application instance is the IApplication by then, with its services and its
/// main window in place. The caller owns the result.
using CreateComponentFunction = ILoadedComponent* (*)();
constexpr char kCreateComponentSymbol[] = "QBCreateComponent";

} // namespace QB::SDK

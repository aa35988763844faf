#pragma once

#include "SDK/Component.h"

#include <memory>

class CPathView;

/// The component as the host loads it: the host drives its stages through this and destroys the component with it.
class CLoadedComponent final : public QB::SDK::ILoadedComponent {
public:
    explicit CLoadedComponent(std::shared_ptr<CPathView> component);
    ~CLoadedComponent() override;

    std::shared_ptr<QB::SDK::IComponent1<QB::SDK::IApplication>> GetComponent() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void StopThreadComponent() override;
    void Destroy() override;

private:
    std::shared_ptr<CPathView> m_component;
};

#include "Explorer/LoadedComponent.h"

#include "Explorer/PathView.h"
#include "SDK/Application.h"

CLoadedComponent::CLoadedComponent(std::shared_ptr<CPathView> component) : m_component(std::move(component)) {}

CLoadedComponent::~CLoadedComponent() = default;

std::shared_ptr<QB::SDK::IComponent1<QB::SDK::IApplication>> CLoadedComponent::GetComponent()
{
    return m_component;
}

void CLoadedComponent::LoadSettings()
{
    m_component->LoadSettings();
}

void CLoadedComponent::SaveSettings()
{
    m_component->SaveSettings();
}

void CLoadedComponent::StopThreadComponent()
{
    m_component->StopThreadComponent();
}

void CLoadedComponent::Destroy()
{
    m_component->Destroy();
}

sweak_ptr<QB::Explorer::IExplorer> GetExplorerComponent(QB::SDK::IApplication* application)
{
    if (!application)
        return {};
    const auto component = application->GetComponent(L"IExplorer").lock();
    auto* explorer = dynamic_cast<QB::Explorer::IExplorer*>(component.get());
    if (!explorer)
        return {};
    return std::shared_ptr<QB::Explorer::IExplorer>(component, explorer);
}

#include "Explorer/LoadedComponent.h"
#include "Explorer/PathView.h"
#include "SDK/Export.h"

extern "C" QB_EXPORT QB::SDK::ILoadedComponent* QBCreateComponent()
{
    return new CLoadedComponent(std::make_shared<CPathView>());
}

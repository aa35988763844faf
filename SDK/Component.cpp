#include "SDK/Component.h"

template class QB::SDK::IComponent1<QB::SDK::IApplication>;

#pragma once

#include "Explorer/Common/HostServices.h"
#include "Host/Preferences.h"
#include "Host/PropertyGrid.h"
#include "SDK/Application.h"

#include <string>

// The host's property grid as the tests read it.

inline CPropertyGrid& Grid()
{
    return dynamic_cast<CPropertyGrid&>(*HostApplication().GetPropertyGrid());
}

/// The text of the row with the key in the set that the grid shows; "<no set>" or "<no row>" when there is none, since
/// tests poll it while the grid shows a set anew.
inline std::wstring Shown(const std::wstring& key)
{
    auto* set = dynamic_cast<CPropertySet*>(Grid().GetActivePropertySet());
    if (!set)
        return L"<no set>";
    for (const CPropertySet::SRow& row : set->Rows())
        if (row.variable->GetKey() == key)
            return row.variable->GetString();
    return L"<no row>";
}

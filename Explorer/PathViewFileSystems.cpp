#include "Explorer/PathView.h"

#include "Components/ServersFS.h"
#include "LocalFS/LocalFS.h"

namespace {

CPathView::SFileSystems DefaultFileSystems()
{
    CPathView::SFileSystems fileSystems;
    fileSystems.servers = [](CPathView*) -> QB::Explorer::CAbstractFS* { return new CServersFS(); };
    fileSystems.local = [](CPathView* component) -> QB::Explorer::CAbstractFS* { return new CLocalFS(component); };
    return fileSystems;
}

} // namespace

CPathView::CPathView() : CPathView(DefaultFileSystems()) {}

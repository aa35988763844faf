#include "Explorer/PathView.h"

#include "LocalFS/LocalFS.h"

namespace {

CPathView::SFileSystems DefaultFileSystems()
{
    CPathView::SFileSystems fileSystems;
    // The servers root has its place first; until it is built the component shows the local tree alone.
    fileSystems.local = [](CPathView* component) -> QB::Explorer::CAbstractFS* { return new CLocalFS(component); };
    return fileSystems;
}

} // namespace

CPathView::CPathView() : CPathView(DefaultFileSystems()) {}

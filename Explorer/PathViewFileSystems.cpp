#include "Explorer/PathView.h"

#include "Components/FTPFS/FTPFS.h"
#include "Components/ServersFS.h"
#include "LocalFS/LocalFS.h"

// The concrete file systems that the component makes, apart, so that a component over other file systems needs none
// of them.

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

QB::Explorer::CAbstractFS* CPathView::CreateConnectionFS(CFSManager* manager, CConnectionRecord* record)
{
    return new CFTPFS(manager, record);
}

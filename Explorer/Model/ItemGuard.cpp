#include "Explorer/Model/ItemGuard.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/AbstractData.h"
#include "Explorer/Model/FSTreeItem.h"

#include <QCoreApplication>
#include <QMetaObject>

CItemGuard::CItemGuard(CFSTreeItem* node) : m_node(node ? node->GetKeeper() : nullptr)
{
    Q_ASSERT(IsGuiThread());
    if (m_node)
        ++m_node->m_pending;
}

CItemGuard::CItemGuard(QB::Explorer::CAbstractData* data) : CItemGuard(data ? data->GetTreeItem() : nullptr) {}

CItemGuard& CItemGuard::operator=(CItemGuard&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_node = std::move(other.m_node);
    }
    return *this;
}

CItemGuard::~CItemGuard()
{
    Reset();
}

void CItemGuard::Reset()
{
    if (!m_node)
        return;
    std::shared_ptr<CFSTreeItem> node = std::move(m_node);
    --node->m_pending;
    // A node is destroyed with its last reference, and nodes belong to the GUI thread: a worker hands its reference
    // over to that thread, which lets go of it there.
    QCoreApplication* application = QCoreApplication::instance();
    if (application && !IsGuiThread())
        QMetaObject::invokeMethod(
            application, [keep = std::move(node)]() {}, Qt::QueuedConnection);
}

// The explorer's own clipboard format: the copied paths, and the nodes that they came from while those live.

#include "LocalFS/Disk/LocalFileSystem.h"

#include "Explorer/Common/HostServices.h"
#include "Lib/Strings.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace {

// CanPaste and GetClipboardFiles look for this format alone, so text or file lists from other
// programs are not taken for a copy.
constexpr char kFormat[] = "qbfile";
const QString kPathSeparator = QStringLiteral(";;");

} // namespace

bool CLocalFileSystem::CanPaste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data && data->hasFormat(kFormat);
}

bool CLocalFileSystem::CopyToClipboard(const std::vector<std::wstring>& paths,
                                       const std::map<std::wstring, CItemHandle>& items)
{
    Q_ASSERT(IsGuiThread());
    // Cleared before the empty check: an empty copy forgets the earlier nodes but leaves the
    // system clipboard as it is.
    m_clipboardItems.clear();
    if (paths.empty())
        return false;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    auto data = std::make_unique<QMimeData>();
    QStringList texts;
    for (const std::wstring& path : paths) {
        // Only paths with a known node are remembered; the text put on the clipboard names all of
        // them.
        if (const auto item = items.find(path); item != items.end())
            m_clipboardItems[path] = item->second;
        texts.append(ToQString(path));
    }
    data->setData(kFormat, texts.join(kPathSeparator).toUtf8());
    // The clipboard takes ownership of the data, hence the release.
    clipboard->setMimeData(data.release(), QClipboard::Clipboard);
    return true;
}

void CLocalFileSystem::GetClipboardFiles(std::vector<std::wstring>& otherPaths,
                                         std::vector<QB::Explorer::ITreeItem*>& knownItems)
{
    Q_ASSERT(IsGuiThread());
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // Both output lists keep their old content in this case; they are cleared only once there is
    // data to read.
    if (!data || !data->hasFormat(kFormat))
        return;
    QStringList parts = QString::fromUtf8(data->data(kFormat)).split(kPathSeparator, Qt::KeepEmptyParts);
    // The paths come back in sorted order, not in the order of the copy.
    parts.sort(Qt::CaseSensitive);
    otherPaths.clear();
    knownItems.clear();
    for (const QString& part : parts) {
        const std::wstring path = ToWString(part);
        // A path is matched by its exact text. One without a remembered node, as after a copy made
        // by another running instance, goes to otherPaths.
        if (const auto item = m_clipboardItems.find(path); item != m_clipboardItems.end())
            knownItems.push_back(item->second.Get());
        else
            otherPaths.push_back(path);
    }
}

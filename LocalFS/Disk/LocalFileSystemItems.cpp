// The items of the local tree and the icons, of local entries and of remote ones by their names.

#include "LocalFS/Disk/LocalFileSystem.h"

#include "Explorer/Common/HostServices.h"
#include "Lib/Paths.h"
#include "Lib/PlatformRules.h"
#include "Lib/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Stands in for the extension of a folder, so that callers get a non-empty key for it.
constexpr wchar_t kFolderExtension[] = L"directory";

bool HasPixmap(const QIcon& icon)
{
    // An icon can be non-null without an image at this size, for instance when a theme lacks it,
    // so a pixmap is asked for.
    return !icon.pixmap(16, 16, QIcon::Normal, QIcon::Off).isNull();
}

QIcon GenericFileIcon()
{
    return QFileIconProvider().icon(QFileIconProvider::File);
}

// Expects a lower-case extension, as GetFileIcon passes it. A trailing star matches by prefix, so
// "doc*" takes "doc" and "docx"; the other rows need the whole extension. The first match wins,
// and an empty result means that no theme icon is known.
QString ThemeName(const std::wstring& extension)
{
    struct SThemeRow {
        const wchar_t* extension;
        const char* theme;
    };
    static constexpr SThemeRow kRows[] = {
        {L"exe", "application-x-executable"}, {L"ico", "image-x-icon"},          {L"pdf", "application-pdf"},
        {L"doc*", "application-msword"},      {L"zip", "application-x-archive"}, {L"gz", "application-x-archive"},
        {L"bz2", "application-x-archive"},    {L"png", "image-x-generic"},       {L"jpg", "image-x-generic"},
        {L"gif", "image-x-generic"},          {L"svg", "image-x-generic"},       {L"bmp", "image-x-generic"},
    };
    for (const SThemeRow& row : kRows) {
        const std::wstring_view wanted(row.extension);
        const bool matches =
            wanted.back() == L'*' ? extension.rfind(wanted.substr(0, wanted.size() - 1), 0) == 0 : extension == wanted;
        if (matches)
            return row.theme;
    }
    return {};
}

QString FirstLocation(QStandardPaths::StandardLocation location)
{
    const QStringList locations = QStandardPaths::standardLocations(location);
    return locations.isEmpty() ? QString() : locations.first();
}

} // namespace

CLocalFileItem CLocalFileSystem::GetDesktopItem()
{
    CLocalFileItem item;
    const QString desktop = FirstLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty()) {
        item.SetPath(desktop);
        item.Refresh();
    }
    return item;
}

CLocalFileItem CLocalFileSystem::GetLocalRootItem()
{
    // The marker serves as the path and, through SetTypeText, as the type text. The second is what
    // GetChildItems tests to list Documents and the drives instead of a folder on disk.
    CLocalFileItem root(ToQString(kLocalRootMarker));
    root.SetDir(true);
    root.SetName(L"Local");
    root.SetTypeText(kLocalRootMarker);
    // Many a Linux home has no desktop folder, and the icon of a path that is not there is a blank page.
    CLocalFileItem desktop = GetDesktopItem();
    root.SetIcon(desktop.IsDir() ? desktop.GetIcon() : QFileIconProvider().icon(QFileIconProvider::Desktop));
    return root;
}

void CLocalFileSystem::GetChildItems(const CLocalFileItem& parent, CLocalFileItemList* out, bool refresh)
{
    Q_ASSERT(IsGuiThread());
    out->Clear();
    if (parent.IsLocalRoot()) {
        const QString documents = FirstLocation(QStandardPaths::DocumentsLocation);
        if (!documents.isEmpty()) {
            CLocalFileItem item(documents);
            // Puts Documents ahead of the drives when the tree sorts, as they keep the default 0.
            item.SetItemType(-1);
            if (refresh)
                item.Refresh();
            out->Add(item);
        }
        QFileIconProvider provider;
        for (const QFileInfo& drive : QDir::drives()) {
            const std::wstring path = Platform().WithNativeSeparators(ToWString(drive.absoluteFilePath()));
            CLocalFileItem item(ToQString(path));
            // Name, flag and icon are set by hand and without regard to refresh, so a drive can be
            // shown at once and is not asked for them again.
            item.SetName(path);
            item.SetDir(true);
            item.SetIcon(provider.icon(drive));
            out->Add(item);
        }
        return;
    }
    const std::wstring folder = parent.GetAbsolutePath();
    // An item without a path has no children; out stays empty.
    if (folder.empty())
        return;
    const QFileInfoList entries =
        QDir(ToQString(folder))
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        CLocalFileItem item(ToQString(Platform().Join(folder, ToWString(entry.fileName()))));
        // Without refresh the item carries only its path. With it, the listing's own entry is
        // used, which spares a second lookup of each file.
        if (refresh)
            item.FillFrom(entry);
        out->Add(item);
    }
}

bool CLocalFileSystem::FindFileItem(const std::wstring& path, CLocalFileItem* out)
{
    const QFileInfo info(ToQString(path));
    // A relative path would depend on the current folder, so it is turned down.
    if (path.empty() || !info.isAbsolute())
        return false;
    // Documents and the drives are the items that the pseudo root lists; below them the disk answers directly what a
    // walk down from the pseudo root would find.
    CLocalFileItemList topLevel;
    // Refreshed, so that a match on Documents comes back with its name and folder flag filled in.
    GetChildItems(GetLocalRootItem(), &topLevel, true);
    for (int index = 0; index < topLevel.GetCount(); ++index) {
        // A match returns the listed item itself, which keeps the sort value of Documents or the
        // name and icon set for a drive.
        if (Platform().SamePath(topLevel.GetAt(index).GetAbsolutePath(), ToWString(info.absoluteFilePath()))) {
            *out = topLevel.GetAt(index);
            return true;
        }
    }
    // A broken link does not exist for Qt but is still an entry of its folder, so it is found too.
    if (!info.exists() && !info.isSymLink())
        return false;
    CLocalFileItem item(ToQString(Platform().WithSlashes(path)));
    item.Refresh();
    *out = item;
    return true;
}

std::wstring CLocalFileSystem::GetExtension(const std::wstring& name, bool isFolder)
{
    return isFolder ? kFolderExtension : ExtractExtension(name);
}

QIcon CLocalFileSystem::GetFileIcon(const std::wstring& name, bool isFolder)
{
    if (isFolder)
        return QFileIconProvider().icon(QFileIconProvider::Folder);
    // Lower case makes "PDF" and "pdf" share one cache entry and lets the theme table match.
    const std::wstring extension = ToLower(GetExtension(name, isFolder));
    if (extension.empty())
        return GenericFileIcon();
    // The order is cache, theme, then probe file, from the cheapest to the one that touches the
    // disk. A cached entry can be an empty icon.
    if (const auto cached = m_extensionIcons.find(extension); cached != m_extensionIcons.end())
        return cached->second;

    QIcon icon;
    if (const QString theme = ThemeName(extension); !theme.isEmpty())
        icon = QIcon::fromTheme(theme);
    // Also taken when the table has no row for the extension, as the icon is still null then.
    if (!HasPixmap(icon)) {
        std::optional<QIcon> probed = ProbeIcon(extension);
        // Returned without a cache entry, so a later call tries the probe again; the folder may be
        // usable by then.
        if (!probed)
            return GenericFileIcon();
        icon = *probed;
    }
    // An extension without a usable icon keeps an empty one, so that it is not probed again.
    QIcon& entry = m_extensionIcons[extension];
    // Anything else leaves the entry as the null icon that operator[] has just made, and that is
    // what the caller gets.
    if (HasPixmap(icon))
        entry = icon;
    return entry;
}

QString CLocalFileSystem::IconProbeFolder()
{
    return QDir::toNativeSeparators(QDir::tempPath() + "/QuillbrookIDE");
}

std::optional<QIcon> CLocalFileSystem::ProbeIcon(const std::wstring& extension)
{
    // The extension may come from a server. The probe is made only where no one else can have put a link or a file
    // in its place, and only under a name that is one segment of a path.
    const std::wstring probeName = L"_QB_EXT." + extension;
    // An extension with a separator in it would lead out of the probe folder, so the whole name is
    // checked before any path is built.
    if (!IsSafeEntryName(probeName))
        return std::nullopt;
    const QString folder = IconProbeFolder();
    if (!Platform().MakePrivatePath(ToWString(folder)))
        return std::nullopt;
    const QString probe = folder + "/" + ToQString(probeName);
    // Must come before the open, which would follow a link and empty the file behind it.
    if (Platform().IsPlantedInTempFolder(ToWString(probe)) || QFileInfo(probe).isSymLink())
        return std::nullopt;
    QFile file(probe);
    // Creates the empty file that the system is then asked about, for "pdf" one named
    // "_QB_EXT.pdf". It stays in the folder, and a later probe of the same extension opens it
    // again.
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    file.close();
    return QFileIconProvider().icon(QFileInfo(probe));
}

QIcon CLocalFileSystem::GetItemIcon(CLocalFileItem item, const std::wstring& key, bool isFolder)
{
    Q_ASSERT(IsGuiThread());
    // Two maps, so that a folder and a file with the same key do not share an icon.
    std::map<std::wstring, QIcon>& cache = isFolder ? m_folderItemIcons : m_fileItemIcons;
    if (const auto cached = cache.find(key); cached != cache.end())
        return cached->second;
    // The first item seen with a key decides the icon for all later ones. The item is taken by
    // value because GetIcon may store into it.
    QIcon icon = item.GetIcon();
    // A null icon is not kept, so the next call for this key asks again.
    if (!icon.isNull())
        cache[key] = icon;
    return icon;
}

void GetSubfolderNames(const std::wstring& path, std::vector<std::wstring>& names)
{
    // Emptied first, so a path that cannot be listed leaves no names rather than old ones. Only
    // the direct subfolders are listed, in no particular order.
    names.clear();
    for (const QString& name : QDir(ToQString(path)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort))
        names.push_back(ToWString(name));
}

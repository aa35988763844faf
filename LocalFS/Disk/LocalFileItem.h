#pragma once

#include <QIcon>
#include <QString>

#include <string>
#include <vector>

/// The path, the type text and the name of the pseudo root above Documents and the drives; an item is that root when
/// its type text is exactly this.
constexpr wchar_t kLocalRootMarker[] = L"QB Local Root";

/// What the tree shows of one local entry. A value: copies are independent, and a copy keeps the icon that was known
/// when it was made. GUI thread only, since icons and the system's type texts are asked of the GUI.
class CLocalFileItem {
public:
    CLocalFileItem() = default;
    explicit CLocalFileItem(const QString& path) : m_path(path) {}

    /// Fills the name, suffix and folder flag from the disk. The icon and the type text are asked of the system only
    /// when they are first read, since that costs many times what the listing does.
    void Refresh();

    /// Computed and kept on the first call.
    QIcon GetIcon();
    /// The icon as far as it is known; null when none was set and the item was never refreshed.
    QIcon GetCurrentIcon() const;
    bool HasChildren() const;
    bool IsWritable() const;
    std::wstring GetAbsolutePath() const;
    /// The absolute path of the folder that holds the entry.
    std::wstring GetParentPath() const;

    QString GetPath() const { return m_path; }
    std::wstring GetName() const { return m_name; }
    std::wstring GetSuffix() const { return m_suffix; }
    std::wstring GetTypeText() const;
    bool IsDir() const { return m_isDir; }
    /// 0 for none; -1 sorts the entry before every folder and file.
    int GetItemType() const { return m_itemType; }
    bool IsLocalRoot() const;

    void SetPath(const QString& path) { m_path = path; }
    void SetName(const std::wstring& name) { m_name = name; }
    void SetTypeText(const std::wstring& text);
    void SetDir(bool isDir) { m_isDir = isDir; }
    void SetIcon(const QIcon& icon);
    void SetItemType(int itemType) { m_itemType = itemType; }

private:
    friend class CLocalFileSystem;
    void FillFrom(const class QFileInfo& info);
    QIcon RefreshedIcon() const;

    QString m_path;
    std::wstring m_name;
    std::wstring m_suffix;
    mutable std::wstring m_typeText;
    bool m_isDir = false;
    mutable QIcon m_icon;
    int m_itemType = 0;
    /// Set by a refresh until the icon or the type text is first read.
    mutable bool m_iconPending = false;
    mutable bool m_typePending = false;
};

class CLocalFileItemList {
public:
    void Add(const CLocalFileItem& item) { m_items.push_back(item); }
    CLocalFileItem GetAt(int index) const { return m_items.at(static_cast<size_t>(index)); }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }
    /// Ignores an index that is out of range.
    void RemoveAt(int index);
    /// The first item of that name, ignoring case, and that folder flag; -1 when there is none.
    int IndexOf(const std::wstring& name, bool isDir) const;

private:
    std::vector<CLocalFileItem> m_items;
};

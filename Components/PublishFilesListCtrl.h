#pragma once

#include <QDateTime>
#include <QIcon>
#include <QTableWidget>

#include <memory>
#include <string>
#include <vector>

/// What a row of the publish table can stand for: an entry of a listing that knows the folder it lies in.
class IPublishEntry {
public:
    /// The name or the path, as the table is to show it.
    virtual std::wstring GetName() const = 0;
    virtual bool IsFolder() const = 0;
    virtual qint64 GetSize() const = 0;
    virtual QDateTime GetModified() const = 0;
    virtual QIcon GetIcon() const = 0;
    /// Null at the top.
    virtual const IPublishEntry* GetParent() const = 0;

protected:
    ~IPublishEntry() = default;
};

enum EPublishStatus : int { kPublishNone = 0, kPublishAdded = 1, kPublishChanged = 2, kPublishConflict = 3 };

/// One row of the publish table.
struct SPublishFileInfo {
    SPublishFileInfo() = default;
    /// Status none; the entry is not owned and must outlive the record.
    explicit SPublishFileInfo(const IPublishEntry& listed);

    std::wstring name;
    bool isFolder = false;
    qint64 size = 0;
    QDateTime modified;
    QDateTime otherTime;
    int status = kPublishNone;
    const IPublishEntry* entry = nullptr;
    QIcon icon;
};

/// The records of a publish table, which it owns, with the root that their names begin with.
class CPublishFileList {
public:
    CPublishFileList(std::wstring rootPath, wchar_t separator);

    void Add(std::unique_ptr<SPublishFileInfo> record);
    void Clear() { m_records.clear(); }
    /// The first record of that kind whose name after the root equals the name, either separator and letter case
    /// aside; null when there is none.
    SPublishFileInfo* Find(const std::wstring& name, bool isFolder) const;
    const std::vector<std::unique_ptr<SPublishFileInfo>>& GetRecords() const { return m_records; }

private:
    std::vector<std::unique_ptr<SPublishFileInfo>> m_records;
    std::wstring m_rootPath;
    wchar_t m_separator;
};

/// A table of files and folders with their publishing status and a check box each. GUI thread only. The rows point
/// to their records, which the caller keeps alive while they are shown.
class CPublishFilesListCtrl : public QTableWidget {
public:
    explicit CPublishFilesListCtrl(QWidget* parent = nullptr);

    /// "Added", "Changed", "Conflict", or "" for any other status.
    static QString StatusText(int status);
    static QColor StatusColor(int status);

    /// Appends a row; the user's sort order, if any, takes it to its place.
    void AddRow(SPublishFileInfo* record);
    /// Empties the table and adds a row for each record, in the list's order.
    void Fill(const CPublishFileList& list);
    /// The record of the row, or null.
    SPublishFileInfo* GetRecord(int row) const;

    bool IsRowChecked(int row) const;
    void SetRowChecked(int row, Qt::CheckState state);
    /// The file rows that are checked; folders are left out.
    std::vector<SPublishFileInfo*> GetCheckedFiles() const;
    /// The entries of the checked file rows that have one.
    std::vector<const IPublishEntry*> GetCheckedEntries() const;
    /// Gives the state to the rows that lie directly in the folder of the row; nothing for a file row.
    void CheckFolderContents(int row, Qt::CheckState state);
};

#pragma once

#include <QDateTime>

#include <string>
#include <vector>

/// One entry of a server's listing.
class CFileData {
public:
    CFileData() = default;
    CFileData(std::wstring name, std::wstring path, std::wstring permissions, int isFolder, qint64 size,
              QDateTime modified);
    CFileData(const CFileData&) = default;
    CFileData(CFileData&&) noexcept = default;
    /// Unlike the constructors, turns empty permissions into "----------".
    CFileData& operator=(CFileData other) noexcept;

    std::wstring name;
    /// The listed folder, "/" and the name.
    std::wstring path;
    int isFolder = 0;
    qint64 size = 0;
    /// As a rule in the form drwxr-xr-x, but an FTP server may give its own letters.
    std::wstring permissions;
    QDateTime modified;
};

namespace QB::Explorer {

class IFilesDataArray {
public:
    virtual void Clear() = 0;
    virtual void Add(CFileData entry) = 0;
    virtual int Size() const = 0;

protected:
    ~IFilesDataArray() = default;
};

} // namespace QB::Explorer

class CFileDataArray final : public QB::Explorer::IFilesDataArray {
public:
    void Clear() override { m_entries.clear(); }
    void Add(CFileData entry) override { m_entries.push_back(std::move(entry)); }
    int Size() const override { return static_cast<int>(m_entries.size()); }
    /// Ignores an index that is out of range.
    virtual void RemoveAt(int index);

    void GetAt(CFileData& out, int index) const { out = m_entries.at(index); }
    /// Returns the size of this list.
    int AppendTo(CFileDataArray* other) const;
    /// The first entry of that kind with that name in any letter case, or -1.
    int FindByName(const std::wstring& name, int isFolder) const;
    /// Keeps the order among folders and among files. Returns the size.
    int DirectoriesFirst();

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<CFileData> m_entries;
};

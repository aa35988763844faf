#pragma once

#include "Explorer/Common/FileData.h"
#include "Explorer/Model/AbstractData.h"

/// One remote entry, or the root of a connection, with the listing record that it stands for.
class CFTPFSData final : public QB::Explorer::CAbstractData {
public:
    explicit CFTPFSData(const CFileData& record);

    void Release() override { delete this; }
    /// Also rejects a record without name or permissions.
    void Validate() const override;
    int HasChildren() const override;
    int CanModify() const override { return 1; }
    void UpdateFrom(QB::Explorer::CAbstractData* fresh) override;

    CFileData GetFileData() const;
    void SetPermissions(const std::wstring& permissions);

private:
    CFileData m_record;
};

/// The mode of a numerical permission code as the person typed it, or -1. Only octal digits that make a mode up to 7777
/// count: anything else would read as 0 and take every permission away, reach the server as it is, or ask for a
/// recursive change that nobody asked for.
int ModeOfCode(const std::wstring& code);

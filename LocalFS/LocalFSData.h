#pragma once

#include "Explorer/Model/AbstractData.h"
#include "LocalFS/Disk/LocalFileItem.h"

/// The data of a node of the local tree: one local entry.
class CLocalFSData final : public QB::Explorer::CAbstractData {
public:
    explicit CLocalFSData(const CLocalFileItem& item);

    void Release() override;
    /// An empty path throws CNullException, an empty name CEmptyStringException.
    void Validate() const override;
    int HasChildren() const override;
    int CanModify() const override;
    int IsLocal() const override;
    int GetItemType() const override;
    void UpdateFrom(QB::Explorer::CAbstractData* fresh) override;

    CLocalFileItem GetFileItem() const;
    /// The entry now lies below another folder, which was renamed; the path is all that changes.
    void MoveBelow(const std::wstring& oldFolder, const std::wstring& newFolder);

private:
    CLocalFileItem m_item;
};

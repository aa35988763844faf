#pragma once

/// The ids through which the context menus of the file systems and the keys of the views reach the component.
enum ECommandId : unsigned {
    CmdOptions = 1,
    CmdModify = 2,
    CmdRefreshSelected = 3,
    CmdCopy = 4,
    CmdPaste = 5,
    CmdUploadFolder = 6,
    CmdUploadFile = 7,
    CmdDownload = 8,
    CmdOpen = 9,
    CmdRename = 10,
    CmdNewFile = 11,
    CmdNewFolder = 12,
    CmdDelete = 13,
    CmdConnect = 14,
    CmdDisconnect = 15,
    // The eight sort orders, the order being the id less CmdSortByName.
    CmdSortByName = 16,
    CmdSortByType = 17,
    CmdSortBySize = 18,
    CmdSortByDate = 19,
    CmdSortByNameDesc = 20,
    CmdSortByTypeDesc = 21,
    CmdSortBySizeDesc = 22,
    CmdSortByDateDesc = 23,
};

constexpr unsigned kLastCommandId = CmdSortByDateDesc;

constexpr bool IsSortCommand(unsigned id)
{
    return id >= CmdSortByName && id <= CmdSortByDateDesc;
}

constexpr int SortOrderOf(unsigned id)
{
    return static_cast<int>(id - CmdSortByName);
}

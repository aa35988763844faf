#pragma once

#include "Explorer/Common/FileData.h"
#include "Explorer/Common/ItemHandle.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <string>
#include <vector>

class CConnectionRecord;
class CFSManager;
class CFSTreeItem;
class QString;
class CFTPFS;

namespace QB::SDK {
class IPreferenceVariable;
class IPropertySet;
} // namespace QB::SDK

namespace QB::Explorer {

class CAbstractData;
class IInetClient;

/// The explorer's preferences, as the file systems read them. GUI thread only; the queries are valid once the manager
/// has registered the preferences.
class IPVPropertyManager {
public:
    /// Writes the record's values into the connection set, where they take the way of the person's edits. The record
    /// is that of the connection whose set is shown.
    virtual void SetConnectionValues(CConnectionRecord* record) = 0;
    /// Whether the clients ask before they overwrite a file.
    virtual bool IsOverwriteConfirm() = 0;
    /// Whether a file of this name goes as text in the "Auto" transfer type.
    virtual bool IsAsciiExtension(std::wstring name) = 0;
    virtual bool IsUpdateOnStart() = 0;
    virtual bool IsOpenFilesOnStart() = 0;

protected:
    ~IPVPropertyManager() = default;
};

} // namespace QB::Explorer

/// The explorer's link to the host's property grid and preferences.
///
/// The component holds one as a member and constructs it without arguments, which asks nothing of the host; it calls
/// RegisterPreferences once, when the host's main frame exists, and only then may the file systems use it. The
/// destructor gives the property sets back to the host; the host's variables and page stay. GUI thread only.
class CPVPropertyManager final : public QB::Explorer::IPVPropertyManager {
public:
    CPVPropertyManager() = default;
    ~CPVPropertyManager();
    CPVPropertyManager(const CPVPropertyManager&) = delete;
    CPVPropertyManager& operator=(const CPVPropertyManager&) = delete;

    void SetConnectionValues(CConnectionRecord* record) override;
    bool IsOverwriteConfirm() override;
    bool IsAsciiExtension(std::wstring name) override;
    bool IsUpdateOnStart() override;
    bool IsOpenFilesOnStart() override;

    /// Makes the four property sets and the preferences of the page "FTP, SFTP/Settings".
    void RegisterPreferences();
    /// A variable of the set, with its label, under the group. A variable that is no text starts as 0.
    QB::SDK::IPreferenceVariable* CreateVariable(QB::SDK::IPropertySet* set, const std::wstring& key,
                                                 const std::wstring& label, const std::wstring& group, int isText);
    void BuildLocalFileSet();
    void BuildDriveSet();
    void BuildConnectionSet();
    void BuildFTPFileSet();
    /// Brings the grid into view.
    void ShowOptions();

    /// The fills remember what they show; an edit in the grid then acts on it.
    void FillConnectionSet(QB::Explorer::CAbstractData* data, CConnectionRecord* record);
    void FillFTPFileSet(QB::Explorer::CAbstractData* data, CConnectionRecord* record, QB::Explorer::IInetClient* client,
                        CFTPFS* fileSystem);
    void FillDriveSet(QB::Explorer::CAbstractData* data);
    void FillLocalFileSet(QB::Explorer::CAbstractData* data);

    /// Turns an edit of the person in the grid into a change of the connection or of the entry's permissions.
    void OnVariableChanged(QB::SDK::IPreferenceVariable* variable);
    /// Warns when the variable names a folder that does not exist.
    void CheckLocalFolder(QB::SDK::IPreferenceVariable* variable);

private:
    /// Keeps the manager's own writes from reaching the change handler, and ends on every way out.
    class CBusy {
    public:
        explicit CBusy(CPVPropertyManager& manager) : m_manager(manager), m_wasBusy(manager.m_busy)
        {
            m_manager.m_busy = true;
        }
        ~CBusy() { m_manager.m_busy = m_wasBusy; }
        CBusy(const CBusy&) = delete;
        CBusy& operator=(const CBusy&) = delete;

    private:
        CPVPropertyManager& m_manager;
        /// A fill that an edit causes runs inside the handler, which stays busy after it.
        bool m_wasBusy;
    };

    static constexpr int kPermissionPlaces = 9;
    /// The check boxes of the FTP file set, for the places 1 to 9 of a permission text.
    static const wchar_t* const kPermissionBoxes[kPermissionPlaces];

    /// What the FTP file set shows of one remote entry.
    struct SRemoteEntry {
        std::wstring name;
        bool isFolder = false;
        std::wstring path;
        CFileData record;
    };
    /// What the local sets show of a drive, file or folder.
    struct SLocalEntry {
        std::wstring name;
        std::wstring typeText;
        std::wstring path;
    };

    /// Remembers what a fill shows. The item is known by its node, so that an edit after the node has left the tree
    /// changes nothing.
    void Remember(QB::Explorer::CAbstractData* data, CConnectionRecord* record, QB::Explorer::IInetClient* client,
                  CFTPFS* fileSystem);
    /// The item shown last, null when it has left the tree since.
    QB::Explorer::CAbstractData* ShownData() const;
    /// What the grid shows, taken before a call that may run the event loop.
    struct SShown {
        CItemHandle item;
        QB::Explorer::CAbstractData* data = nullptr;
    };
    SShown TakeShown() const { return {m_currentItem, ShownData()}; }
    /// Whether the grid shows still the same item, and that item is still in the tree.
    bool StillShows(const SShown& shown) const;

    static SLocalEntry LocalEntryOf(QB::Explorer::CAbstractData* data);

    /// The manager of the shown item's parent node, which owns the connection list; null when there is none.
    CFSManager* ParentManager() const;
    /// Warns, then has the stored values shown again.
    void Refuse(const QString& warning);
    void OnConnectionEdited(QB::SDK::IPreferenceVariable& variable);
    /// False, after refusing it, for a name that the connection cannot take.
    bool AcceptConnectionName(QB::SDK::IPreferenceVariable& variable, std::wstring& name);
    void OnPermissionEdited(QB::SDK::IPreferenceVariable& variable);
    /// Has the client change the mode of the shown entry, or of every selected entry of its connection.
    void ApplyMode(int mode, const std::wstring& permissions);
    std::vector<std::wstring> PermissionTargets() const;
    void RefusePermission(const char* warning);
    /// A mode as the grid shows it: 755, 055, 007.
    static std::wstring ModeDigits(int mode);
    /// Writes a cleaned text back into the variable and stores it under the key.
    void StoreCleaned(QB::SDK::IPreferenceVariable& variable, const std::wstring& typed, const std::wstring& cleaned,
                      const std::wstring& key);

    void ShowConnection(const CConnectionRecord& record);
    void ShowRemoteEntry(const SRemoteEntry& entry, const CConnectionRecord& record);
    void ShowDrive(const SLocalEntry& entry);
    void ShowLocalEntry(const SLocalEntry& entry);

    QB::SDK::IPreferenceVariable* Variable(const std::wstring& key) const;
    void SetText(const std::wstring& key, const std::wstring& value);
    void SetCheck(const std::wstring& key, bool checked);
    void SetAvailable(const std::wstring& key, bool available);
    void Show(QB::SDK::IPropertySet* set);

    QB::SDK::IPropertySet* m_localFileSet = nullptr;
    QB::SDK::IPropertySet* m_ftpFileSet = nullptr;
    QB::SDK::IPropertySet* m_localDriveSet = nullptr;
    QB::SDK::IPropertySet* m_connectionSet = nullptr;
    QB::SDK::IPreferenceVariable* m_uploadConfirm = nullptr;
    QB::SDK::IPreferenceVariable* m_openFilesOnStart = nullptr;
    QB::SDK::IPreferenceVariable* m_askForRedownload = nullptr;
    QB::SDK::IPreferenceVariable* m_autoUpload = nullptr;
    QB::SDK::IPreferenceVariable* m_asciiExtensions = nullptr;
    CFTPFS* m_currentFS = nullptr;
    bool m_busy = false;
    QB::Explorer::CAbstractData* m_currentData = nullptr;
    /// The node of the current data, to be used only while the handle says that it is in the tree.
    CFSTreeItem* m_currentNode = nullptr;
    CItemHandle m_currentItem;
    CConnectionRecord* m_currentRecord = nullptr;
    QB::Explorer::IInetClient* m_currentClient = nullptr;
    std::map<std::wstring, QB::SDK::IPreferenceVariable*> m_variables;
    std::wstring m_lastRefusedName;
    bool m_recursive = false;

    /// The host's variables outlive the manager; their signals must not reach it after its end.
    std::vector<boost::signals2::scoped_connection> m_connections;
};

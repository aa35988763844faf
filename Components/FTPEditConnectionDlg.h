#pragma once

#include <QDialog>

#include <memory>
#include <optional>
#include <string>

class CConnectionRecord;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;

/// The modal dialog in which a person creates or edits a server connection. GUI thread only.
///
/// A Save that passes every check writes all the values into the record at once and closes with 1; a refused Save
/// leaves the record as it was. Cancel closes with 0 and changes nothing.
class CFTPEditConnectionDlg : public QDialog {
    Q_OBJECT

public:
    /// Given no record, the dialog makes one for a new connection and owns it: a caller that keeps the connection
    /// copies the record before the dialog goes. A given record stays the caller's.
    CFTPEditConnectionDlg(CConnectionRecord* record, QWidget* parent);
    ~CFTPEditConnectionDlg() override;

    CConnectionRecord* GetConnectionRecord() const { return m_record; }

public Q_SLOTS:
    void accept() override;
    void OnBnClickedButtonFtpSelectlocaldir();
    void OnCbnSelchangeComboServertype();
    void OnAliasChanged(const QString& text);
    void OnBnClickedButtonFtpSelectKey();

private:
    void BuildRows();
    void Fill();
    void EnableForServerType();
    /// Empty when the explorer could not be asked; the person has been told then.
    std::optional<bool> IsNameFree(const std::wstring& name);

    QComboBox* m_serverType = nullptr;
    QLineEdit* m_label = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_privateKey = nullptr;
    QPushButton* m_privateKeyButton = nullptr;
    QLineEdit* m_remoteFolder = nullptr;
    QLineEdit* m_localFolder = nullptr;
    QPushButton* m_localFolderButton = nullptr;
    QComboBox* m_transferType = nullptr;
    QCheckBox* m_passiveMode = nullptr;
    QComboBox* m_connectionType = nullptr;
    QDialogButtonBox* m_buttons = nullptr;

    CConnectionRecord* m_record;
    std::unique_ptr<CConnectionRecord> m_ownRecord;
    /// The folder that a new connection's local folder follows the label in, until the person picks one.
    std::wstring m_baseFolder;
};

/*
 * Lets a person enter or change the settings of one FTP or SFTP connection. The constructor builds
 * the rows, fills them from the record or with defaults, and only then connects the signals. From
 * then on the server type decides which inputs are enabled, and the label of a new connection
 * drives its local folder. Nothing reaches the record while the person types: accept checks the
 * inputs, asks the explorer whether the name is free, and then writes all the values together.
 */
#include "Components/FTPEditConnectionDlg.h"

#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/Explorer.h"
#include "Lib/PlatformRules.h"
#include "SDK/Application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace {

QString Text(const wchar_t* value)
{
    return QString::fromWCharArray(value);
}

// The entries of these three lists are both shown and stored: accept writes the chosen text into
// the record, and the server type is compared with Value::kFtp here and in MakeClient. Translating
// them would break both.
const QStringList kServerTypes = {Text(Value::kFtp), Text(Value::kSftp)};
const QStringList kTransferTypes = {Text(Value::kBinary), Text(Value::kAscii), Text(Value::kAuto)};
const QStringList kConnectionTypes = {Text(Value::kStandard), Text(Value::kSslExplicit), Text(Value::kTlsExplicit),
                                      Text(Value::kSslImplicit)};

// Decides only whether a caption gets the red star. What Save really insists on is checked in
// accept, so the two have to be kept in step by hand.
enum class ECaption { kOptional, kRequired };

// The list has no parent yet; it gets the dialog as its parent when its row joins the dialog's
// layout.
QComboBox* MakeList(const QStringList& entries)
{
    auto* list = new QComboBox;
    list->addItems(entries);
    return list;
}

// A value that the list does not have leaves its first entry.
void ShowValue(QComboBox* list, const std::wstring& value)
{
    list->setCurrentIndex(std::max(0, list->findText(ToQString(value), Qt::MatchExactly | Qt::MatchCaseSensitive)));
}

QString Trimmed(const QLineEdit* edit)
{
    return edit->text().trimmed();
}

} // namespace

CFTPEditConnectionDlg::CFTPEditConnectionDlg(CConnectionRecord* record, QWidget* parent)
    : QDialog(parent), m_record(record)
{
    // Owning a record is what marks a new connection from here on: Fill and the server type list
    // go by m_ownRecord. The base folder is set only here, so the label of an existing connection
    // never moves its local folder.
    if (!m_record) {
        m_ownRecord = std::make_unique<CConnectionRecord>();
        m_record = m_ownRecord.get();
        m_baseFolder = ToWString(QDir::tempPath());
    }
    setWindowTitle(Localised("FTP/SFTP connection settings"));
    setModal(true);
    BuildRows();
    Fill();
    // Connected once the stored values are shown, so that showing them changes none of them.
    connect(m_serverType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CFTPEditConnectionDlg::OnCbnSelchangeComboServertype);
    connect(m_label, &QLineEdit::textChanged, this, &CFTPEditConnectionDlg::OnAliasChanged);
    connect(m_privateKeyButton, &QPushButton::clicked, this, &CFTPEditConnectionDlg::OnBnClickedButtonFtpSelectKey);
    connect(m_localFolderButton, &QPushButton::clicked, this,
            &CFTPEditConnectionDlg::OnBnClickedButtonFtpSelectlocaldir);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CFTPEditConnectionDlg::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Defined here because the header only declares CConnectionRecord, and unique_ptr needs the
// complete type to delete it.
CFTPEditConnectionDlg::~CFTPEditConnectionDlg() = default;

void CFTPEditConnectionDlg::BuildRows()
{
    // One width for all captions lines the inputs up in a column; a scale factor of 1.5 gives 180
    // pixels.
    const int labelWidth = static_cast<int>(HostApplication().GetScaleFactor() * 120);
    auto* rows = new QVBoxLayout(this);
    const auto addRow = [&](const char* caption, ECaption kind, std::initializer_list<QWidget*> inputs) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel;
        label->setFixedWidth(labelWidth);
        if (kind == ECaption::kRequired) {
            label->setTextFormat(Qt::RichText);
            // This caption is read as HTML because of the star, so the translated text is escaped;
            // a "<" or "&" in it would otherwise be taken as markup.
            label->setText("<font color='red' >*</font> " + Localised(caption).toHtmlEscaped());
        } else {
            label->setTextFormat(Qt::PlainText);
            label->setText(Localised(caption));
        }
        row->addWidget(label);
        bool first = true;
        for (QWidget* input : inputs) {
            // The first input takes the spare width of the row, and a "..." button after it keeps
            // its natural size.
            row->addWidget(input, first ? 100 : 0);
            first = false;
        }
        rows->addLayout(row);
    };
    // Hands back the same pointer type it was given, so that a widget can be made, named and
    // assigned in one expression.
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(name);
        return widget;
    };

    m_serverType = named(MakeList(kServerTypes), "serverType");
    m_label = named(new QLineEdit, "label");
    m_host = named(new QLineEdit, "host");
    m_port = named(new QLineEdit, "port");
    // The mask admits digits only, at most six. text() leaves out the unfilled places, so "21"
    // reads back as "21" and an untouched field as empty, which accept relies on.
    m_port->setInputMask("999999");
    m_userName = named(new QLineEdit, "userName");
    m_password = named(new QLineEdit, "password");
    m_password->setEchoMode(QLineEdit::Password);
    m_privateKey = named(new QLineEdit, "privateKey");
    m_privateKeyButton = named(new QPushButton("..."), "privateKeyButton");
    m_remoteFolder = named(new QLineEdit, "remoteFolder");
    m_localFolder = named(new QLineEdit, "localFolder");
    m_localFolderButton = named(new QPushButton("..."), "localFolderButton");
    m_transferType = named(MakeList(kTransferTypes), "transferType");
    m_passiveMode = named(new QCheckBox, "passiveMode");
    m_connectionType = named(MakeList(kConnectionTypes), "connectionType");

    addRow("Server Type", ECaption::kOptional, {m_serverType});
    addRow("Label:", ECaption::kRequired, {m_label});
    addRow("Host:", ECaption::kRequired, {m_host});
    addRow("Port:", ECaption::kRequired, {m_port});
    addRow("User Name:", ECaption::kRequired, {m_userName});
    addRow("Password:", ECaption::kOptional, {m_password});
    addRow("Private Key File:", ECaption::kOptional, {m_privateKey, m_privateKeyButton});
    addRow("Remote Dir:", ECaption::kOptional, {m_remoteFolder});
    addRow("Local Dir:", ECaption::kOptional, {m_localFolder, m_localFolderButton});
    addRow("File Transfer Type:", ECaption::kOptional, {m_transferType});
    addRow("Use passive mode", ECaption::kOptional, {m_passiveMode});
    addRow("Connection Type:", ECaption::kOptional, {m_connectionType});

    m_buttons = named(new QDialogButtonBox, "buttons");
    m_buttons->addButton("&Save", QDialogButtonBox::AcceptRole);
    m_buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    rows->addWidget(m_buttons);
}

void CFTPEditConnectionDlg::Fill()
{
    // The defaults go into the inputs alone; the new record receives them only through a
    // successful Save.
    if (m_ownRecord) {
        m_serverType->setCurrentText(Text(Value::kFtp));
        m_transferType->setCurrentText(Text(Value::kBinary));
        m_connectionType->setCurrentText(Text(Value::kStandard));
        m_passiveMode->setChecked(true);
        m_port->setText("21");
        m_localFolder->setText(ToQString(m_baseFolder));
    } else {
        const CConnectionRecord& record = *m_record;
        // The key names are easy to confuse: Key::kConnectionType holds the server type, while the
        // "Connection Type" list belongs to Key::kFtpType. accept writes the same pairs.
        ShowValue(m_serverType, record.GetProperty(Key::kConnectionType));
        ShowValue(m_transferType, record.GetProperty(Key::kTransferType));
        ShowValue(m_connectionType, record.GetProperty(Key::kFtpType));
        m_label->setText(ToQString(record.GetProperty(Key::kConnectionName)));
        m_host->setText(ToQString(record.GetProperty(Key::kFullHostName)));
        m_port->setText(ToQString(record.GetProperty(Key::kPortNumber)));
        m_userName->setText(ToQString(record.GetProperty(Key::kUserName)));
        m_password->setText(ToQString(record.GetProperty(Key::kPassword)));
        m_privateKey->setText(ToQString(record.GetProperty(Key::kPrivateKey)));
        m_remoteFolder->setText(ToQString(record.GetProperty(Key::kRemoteFolder)));
        m_localFolder->setText(ToQString(record.GetProperty(Key::kLocalFolder)));
        m_passiveMode->setChecked(record.GetProperty(Key::kPassiveMode) == Value::kTrue);
    }
    // The type of a connection that exists cannot change.
    m_serverType->setEnabled(m_ownRecord != nullptr);
    // Called directly, since the list's signal is not connected yet while the values are being
    // filled in.
    EnableForServerType();
}

// Matches the inputs to the chosen server type: the two lists and passive mode serve FTP, the
// private key serves the rest. Disabling an input does not empty it, and accept stores disabled
// inputs too. That is why passive mode is also unticked, so that it is stored as Value::kFalse.
void CFTPEditConnectionDlg::EnableForServerType()
{
    const bool isFtp = m_serverType->currentText() == Text(Value::kFtp);
    m_connectionType->setEnabled(isFtp);
    m_transferType->setEnabled(isFtp);
    if (!isFtp)
        m_passiveMode->setChecked(false);
    m_passiveMode->setEnabled(isFtp);
    m_privateKey->setEnabled(!isFtp);
    m_privateKeyButton->setEnabled(!isFtp);
}

void CFTPEditConnectionDlg::OnCbnSelchangeComboServertype()
{
    // Puts the usual port of the chosen type in place of whatever was there, even a typed one. An
    // existing connection keeps its port, because its type list is disabled.
    m_port->setText(m_serverType->currentText() == Text(Value::kFtp) ? "21" : "22");
    EnableForServerType();
}

void CFTPEditConnectionDlg::OnAliasChanged(const QString& text)
{
    // A document's link is the connection's name, "/" and the remote path, so a slash in a name would make the link
    // name another connection.
    QString label = text;
    if (label.contains(u'/')) {
        label.replace(u'/', u' ');
        // Read before setText, which resets the cursor and selection. One character replaces one,
        // so the old positions still fit: "a/" with the cursor at 2 becomes "a " with the cursor
        // at 2.
        const int selectionStart = m_label->selectionStart();
        const int selectionLength = m_label->selectedText().size();
        const int cursor = m_label->cursorPosition();
        // Without the blocker, setText would enter this slot again; the rest of this call already
        // works with the cleaned label.
        const QSignalBlocker blocker(m_label);
        m_label->setText(label);
        if (selectionStart >= 0)
            m_label->setSelection(selectionStart, selectionLength);
        else
            m_label->setCursorPosition(cursor);
    }
    // Empty for an existing connection and once a folder was picked with the button; the local
    // folder is then left alone.
    if (m_baseFolder.empty())
        return;
    const QString base = ToQString(m_baseFolder);
    // With the base "/tmp" the label "site" gives "/tmp/site"; a base that already ends in a slash
    // gets no second one. Each change of the label replaces the whole field.
    m_localFolder->setText(base.endsWith(u'\\') || base.endsWith(u'/') ? base + label : base + u'/' + label);
}

void CFTPEditConnectionDlg::OnBnClickedButtonFtpSelectKey()
{
    const QString file = QFileDialog::getOpenFileName(this, Localised("Select key file"), m_privateKey->text(), {});
    // A cancelled file dialog returns an empty string, which must not wipe the key already
    // entered.
    if (!file.isEmpty())
        m_privateKey->setText(file);
}

void CFTPEditConnectionDlg::OnBnClickedButtonFtpSelectlocaldir()
{
    const QString folder = QFileDialog::getExistingDirectory(this, Localised("Select folder"), m_localFolder->text(),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    m_localFolder->setText(folder);
    // Ends the link between label and folder, or the next change of the label would overwrite the
    // picked folder.
    m_baseFolder.clear();
}

// Passes the name still stored in the record as the old one, so it has to run before accept writes
// the new name. The result stays empty when the call throws before assigning it, which keeps
// "could not ask" apart from "name taken".
std::optional<bool> CFTPEditConnectionDlg::IsNameFree(const std::wstring& name)
{
    std::optional<bool> isFree;
    RunUserAction([&] {
        isFree = GetExplorerComponent(&HostApplication())
                     .get()
                     ->CanRenameRoot(m_record->GetProperty(Key::kConnectionName), name) != 0;
    });
    return isFree;
}

void CFTPEditConnectionDlg::accept()
{
    // Every check comes before the first write, so that a refused Save and a Cancel leave the connection as it was.
    const auto refuse = [this](const char* text) { ShowWarning(text, this); };
    // The trimmed texts are kept in locals, so that the values written below are the very ones
    // that were checked.
    const QString host = Trimmed(m_host);
    if (host.isEmpty())
        return refuse("Field Host name is empty");
    const QUrl url(host, QUrl::TolerantMode);
    if (!url.isValid())
        return refuse("No valid Host name");
    const QString port = Trimmed(m_port);
    if (port.isEmpty())
        return refuse("Field Port number is empty");
    const QString userName = Trimmed(m_userName);
    if (userName.isEmpty())
        return refuse("Field User name is empty");
    // Slashes typed into the label have become blanks by now, so a label of "//" trims to nothing
    // and is refused.
    const QString label = Trimmed(m_label);
    if (label.isEmpty())
        return refuse("Label is empty");
    const std::optional<bool> isFree = IsNameFree(ToWString(label));
    // The person has already been told of the failure, so no second warning follows.
    if (!isFree)
        return;
    if (!*isFree)
        return refuse("The connection with the same name already exists");

    const SPlatformRules& rules = Platform();
    QString localFolder = ToQString(rules.WithSlashes(ToWString(Trimmed(m_localFolder))));
    // Closing slashes go first, so "/data/site//" is stored as "/data/site". An empty field, or a
    // lone "/" that the loop has emptied, then falls below two characters and becomes a folder
    // named after the label in the temporary folder.
    while (localFolder.endsWith(u'/'))
        localFolder.chop(1);
    if (localFolder.size() < 2)
        localFolder = QDir::tempPath() + u'/' + label;

    CConnectionRecord& record = *m_record;
    record.SetProperty(Key::kConnectionType, ToWString(m_serverType->currentText()));
    record.SetProperty(Key::kTransferType, ToWString(m_transferType->currentText()));
    record.SetProperty(Key::kFtpType, ToWString(m_connectionType->currentText()));
    // The host is stored twice: as typed, which is what Fill shows again, and below as the text of
    // the parsed URL.
    record.SetProperty(Key::kFullHostName, ToWString(host));
    record.SetProperty(Key::kHostName, ToWString(url.toString()));
    record.SetProperty(Key::kPortNumber, ToWString(port));
    record.SetProperty(Key::kUserName, ToWString(userName));
    record.SetProperty(Key::kPassword, ToWString(Trimmed(m_password)));
    record.SetProperty(Key::kConnectionName, ToWString(label));
    // Remote paths take "/" on every platform, so "\pub\in" becomes "/pub/in"; the local paths
    // follow the platform's rules instead.
    record.SetProperty(Key::kRemoteFolder, ToWString(Trimmed(m_remoteFolder).replace(u'\\', u'/')));
    record.SetProperty(Key::kLocalFolder, ToWString(localFolder));
    record.SetProperty(Key::kPassiveMode, m_passiveMode->isChecked() ? Value::kTrue : Value::kFalse);
    record.SetProperty(Key::kPrivateKey, rules.WithSlashes(ToWString(Trimmed(m_privateKey))));
    // Closes the dialog with 1, and comes last so that the caller finds a complete record. Without
    // the qualifier the call would enter this method again.
    QDialog::accept();
}

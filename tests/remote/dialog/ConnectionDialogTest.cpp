/*
 * Drives the connection dialog with simulated mouse and keyboard input, then checks the record it
 * writes, its result code and the name questions it put to a fake explorer. The fixture registers
 * that explorer with the host before each test, and Open builds and shows a dialog over a stored
 * record, or over null for a new connection. Widgets are found by object name, so those names are
 * part of what the tests depend on. Clicks that may open a second window go through WhileModal,
 * which answers it from a timer while the click is still being handled.
 */
#include "Components/FTPEditConnectionDlg.h"

#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/HostServices.h"
#include "Host/HostApplication.h"
#include "tests/remote/dialog/FakeExplorer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using CProperties = CConnectionRecord::CProperties;

// The values differ from what a new dialog shows, such as port 2222 rather than 21 and passive
// mode off, so a test can tell a value read from the record from a default. It returns by value,
// which gives each caller a record of its own to change.
CConnectionRecord StoredSftpRecord()
{
    CConnectionRecord record;
    const CProperties values = {
        {Key::kConnectionName, L"Existing"},   {Key::kConnectionType, L"SFTP"},
        {Key::kFtpType, L"Standard"},          {Key::kFullHostName, L"sftp.example.org"},
        {Key::kHostName, L"sftp.example.org"}, {Key::kLocalFolder, L"/home/me/mirror"},
        {Key::kPassiveMode, L"FALSE"},         {Key::kPassword, L"secret"},
        {Key::kPortNumber, L"2222"},           {Key::kPrivateKey, L"/home/me/.ssh/id"},
        {Key::kRemoteFolder, L"/var/www"},     {Key::kTransferType, L"ASCII"},
        {Key::kUserName, L"deploy"},
    };
    for (const auto& [key, value] : values)
        record.SetProperty(key, value);
    return record;
}

class ConnectionDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // "Existing" is the name of the stored record, which it may keep; "Other" is there to
        // clash with.
        m_explorer = std::make_shared<CFakeExplorer>(std::set<std::wstring>{L"Existing", L"Other"});
        CHostApplication::Instance()->RegisterComponent(m_explorer);
    }

    // Goes by the name that the fake reports, so it also works after a test has let go of
    // m_explorer. The host instance outlasts the fixture, hence the need to take the component off
    // again.
    void TearDown() override { CHostApplication::Instance()->UnregisterComponent(L"IExplorer"); }

    // May be called repeatedly in one test: the new dialog is built first, then the assignment
    // destroys the previous one.
    void Open(CConnectionRecord* record)
    {
        m_dialog = std::make_unique<CFTPEditConnectionDlg>(record, HostMainWindow());
        m_dialog->show();
        // Input is simulated on a window that is really on screen. A failing ASSERT leaves this
        // helper but not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    // Uses EXPECT because the ASSERT macros need a function that returns void; the name is
    // streamed so that a failure tells which widget was missing.
    template <class T>
    T* Field(const char* name)
    {
        T* field = m_dialog->findChild<T*>(name);
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    QLineEdit* Edit(const char* name) { return Field<QLineEdit>(name); }

    // Replaces what the edit holds, as a person does: select all, then type.
    void Retype(const char* name, const QString& text)
    {
        QLineEdit* edit = Edit(name);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // Needed for an empty replacement text: keyClicks then sends no key at all, and the
        // selected old value would stay in the field.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    // On its box: the row stretches the widget well beyond what takes a click.
    void ClickCheckBox(const char* name)
    {
        QCheckBox* box = Field<QCheckBox>(name);
        QStyleOptionButton option;
        option.initFrom(box);
        // Asking the style for the indicator's rectangle keeps the click on the box whatever style
        // and size are in use; the centre of the whole widget could fall in the empty part of the
        // row.
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    }

    // Compares the whole text including the mnemonic mark, so callers pass "&Save" and not "Save".
    QPushButton* Button(const QString& text)
    {
        for (QAbstractButton* button : Field<QDialogButtonBox>("buttons")->buttons()) {
            if (button->text() == text)
                return static_cast<QPushButton*>(button);
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    // Runs the action and answers the first modal window that it opens with the given step; the window's text comes
    // back, empty when none opened.
    QString WhileModal(const std::function<void()>& action, const std::function<void(QWidget*)>& answer)
    {
        QString seen;
        QTimer poll;
        poll.setInterval(5);
        // The action blocks inside the modal window's own event loop, and the timer still fires
        // there, which is what lets the answer run. The lambda refers to locals of this function;
        // that holds because the timer is one of them and ends with the call.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The dialog under test is modal itself, so it has to be passed over or it would be
            // taken for the window being waited for.
            if (!modal || modal == m_dialog.get())
                return;
            // Stopped before the answer runs: the answer may let events through, and another tick
            // would then answer a second time.
            poll.stop();
            // A message box is known by its message, other windows such as the file pickers by
            // their title.
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                seen = box->text();
            else
                seen = modal->windowTitle();
            answer(modal);
        });
        poll.start();
        action();
        return seen;
    }

    // Clicks Save; a warning that it raises is read and closed with its Ok button.
    QString Save()
    {
        // An empty result therefore means that no window came up during the click, which the tests
        // read as a save without a warning.
        return WhileModal([&] { QTest::mouseClick(Button("&Save"), Qt::LeftButton); },
                          [](QWidget* modal) {
                              auto* box = qobject_cast<QMessageBox*>(modal);
                              ASSERT_NE(box, nullptr);
                              QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                          });
    }

    // This reference keeps the fake alive: once a test resets it, the dialog can no longer reach
    // the explorer.
    std::shared_ptr<CFakeExplorer> m_explorer;
    // Declared after the explorer, so it is destroyed before it.
    std::unique_ptr<CFTPEditConnectionDlg> m_dialog;
};

// Follows a new connection from its defaults through typed input to the full set of stored
// properties, with input chosen so that most fields are changed on the way from the widget to the
// record.
TEST_F(ConnectionDialog, NewConnectionIsTypedAndSaved)
{
    Open(nullptr);
    EXPECT_EQ(m_dialog->windowTitle(), "FTP/SFTP connection settings");
    EXPECT_TRUE(m_dialog->isModal());
    EXPECT_EQ(Edit("port")->text(), "21");
    EXPECT_EQ(Edit("localFolder")->text(), QDir::tempPath());
    EXPECT_TRUE(Field<QCheckBox>("passiveMode")->isChecked());
    EXPECT_FALSE(Edit("privateKey")->isEnabled());
    QStringList required;
    for (const QLabel* caption : m_dialog->findChildren<QLabel*>()) {
        // The caption width is 120 units times the host's scale factor, cut to a whole number: a
        // factor of 1.5 gives 180.
        EXPECT_EQ(caption->width(), int(CHostApplication::Instance()->GetScaleFactor() * 120));
        // The red star needs rich text, so the text format separates the captions of required
        // fields from the plain ones.
        if (caption->textFormat() == Qt::RichText)
            required << caption->text();
    }
    const QString star = "<font color='red' >*</font> ";
    EXPECT_EQ(required, QStringList({star + "Label:", star + "Host:", star + "Port:", star + "User Name:"}));

    // The slash turns into a space while typing, and the local folder follows the label as its
    // last path part.
    QTest::keyClicks(Edit("label"), "Site a/b");
    EXPECT_EQ(Edit("label")->text(), "Site a b");
    EXPECT_EQ(Edit("localFolder")->text(), QDir::tempPath() + "/Site a b");
    QTest::keyClicks(Edit("host"), "  ftp.example.org ");
    QTest::keyClicks(Edit("userName"), "web");
    // Three blanks as a password end up stored as an empty one, and the blanks around the host are
    // dropped as well.
    QTest::keyClicks(Edit("password"), "   ");
    QTest::keyClicks(Edit("remoteFolder"), "\\www\\htdocs");
    QTest::keyClick(Field<QComboBox>("transferType"), Qt::Key_Down);
    // End jumps to the last entry of the list, which is stored as "SSL implicit mode".
    QTest::keyClick(Field<QComboBox>("connectionType"), Qt::Key_End);
    // Passive mode starts checked, so a single click gives the stored FALSE.
    ClickCheckBox("passiveMode");

    EXPECT_EQ(Save(), "");
    EXPECT_FALSE(m_dialog->isVisible());
    // 1 is QDialog::Accepted; a cancelled dialog gives 0.
    EXPECT_EQ(m_dialog->result(), 1);
    const CProperties expected = {
        {Key::kConnectionName, L"Site a b"},
        {Key::kConnectionType, L"FTP"},
        {Key::kFtpType, L"SSL implicit mode"},
        {Key::kFullHostName, L"ftp.example.org"},
        {Key::kHostName, L"ftp.example.org"},
        {Key::kLocalFolder, ToWString(QDir::tempPath() + "/Site a b")},
        {Key::kPassiveMode, L"FALSE"},
        {Key::kPassword, L""},
        {Key::kPortNumber, L"21"},
        {Key::kPrivateKey, L""},
        {Key::kRemoteFolder, L"/www/htdocs"},
        {Key::kTransferType, L"ASCII"},
        {Key::kUserName, L"web"},
    };
    // Compares the whole map, so a surplus or missing key fails just like a wrong value. The one
    // host entry fills both host keys.
    EXPECT_EQ(m_dialog->GetConnectionRecord()->GetProperties(), expected);
    // The old name is empty for a connection that has no name yet, and the explorer is asked
    // exactly once.
    EXPECT_EQ(m_explorer->asked, (std::vector<std::pair<std::wstring, std::wstring>>{{L"", L"Site a b"}}));
}

// Each case spoils one field of an otherwise valid record and expects a warning, an open dialog
// and an untouched record, both after the refusal and after Cancel.
TEST_F(ConnectionDialog, RefusedSaveLeavesTheConnectionAsItWas)
{
    struct SCase {
        const char* field;
        QString text;
        QString warning;
    };
    // Blanks count as empty for host, user name and label. The host with an unclosed bracket is
    // not empty but cannot be parsed, so it gets a warning of its own. "Other" is refused because
    // the fake explorer knows it as another connection's name.
    const std::vector<SCase> cases = {
        {"host", "  ", "Field Host name is empty"},
        {"host", "http://[::1", "No valid Host name"},
        {"port", "", "Field Port number is empty"},
        {"userName", " ", "Field User name is empty"},
        {"label", "   ", "Label is empty"},
        {"label", "Other", "The connection with the same name already exists"},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.warning.toStdString());
        CConnectionRecord record = StoredSftpRecord();
        const CProperties before = record.GetProperties();
        Open(&record);
        // These two edits are valid. They would show up in the record if the dialog wrote some
        // fields before it had checked them all.
        Retype("password", "changed");
        Retype("remoteFolder", "/elsewhere");
        Retype(test.field, test.text);

        EXPECT_EQ(Save(), test.warning);
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(record.GetProperties(), before);

        QTest::mouseClick(Button("&Cancel"), Qt::LeftButton);
        EXPECT_FALSE(m_dialog->isVisible());
        EXPECT_EQ(m_dialog->result(), 0);
        EXPECT_EQ(record.GetProperties(), before);
        // The record belongs to this pass of the loop, so the dialog that points to it is dropped
        // first.
        m_dialog.reset();
    }
}

TEST_F(ConnectionDialog, WithoutTheExplorerNothingIsSaved)
{
    CConnectionRecord record = StoredSftpRecord();
    const CProperties before = record.GetProperties();
    Open(&record);
    Retype("label", "New name");
    // Done after the dialog is open, so what fails is the lookup of the explorer at the moment of
    // saving. The dialog must then stay open and leave the record alone.
    m_explorer.reset();

    EXPECT_EQ(Save(), "Critical error: Bad sweak pointer");
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(record.GetProperties(), before);
}

// For a stored connection the server type is locked, and the controls that SFTP does not use are
// disabled while still showing the stored values.
TEST_F(ConnectionDialog, ExistingConnectionKeepsItsTypeAndFolder)
{
    CConnectionRecord record = StoredSftpRecord();
    Open(&record);
    EXPECT_FALSE(Field<QComboBox>("serverType")->isEnabled());
    EXPECT_EQ(Field<QComboBox>("serverType")->currentText(), "SFTP");
    EXPECT_EQ(Field<QComboBox>("transferType")->currentText(), "ASCII");
    EXPECT_FALSE(Field<QComboBox>("transferType")->isEnabled());
    EXPECT_FALSE(Field<QCheckBox>("passiveMode")->isEnabled());
    EXPECT_TRUE(Edit("privateKey")->isEnabled());
    EXPECT_EQ(Edit("port")->text(), "2222");
    EXPECT_EQ(Edit("password")->text(), "secret");
    EXPECT_EQ(Edit("password")->echoMode(), QLineEdit::Password);

    Retype("label", "Renamed/site");
    EXPECT_EQ(Edit("label")->text(), "Renamed site");
    // Unlike with a new connection, the folder does not follow the label here, although the slash
    // in the label is still replaced.
    EXPECT_EQ(Edit("localFolder")->text(), "/home/me/mirror");
    EXPECT_EQ(Save(), "");
    EXPECT_EQ(m_dialog->result(), 1);
    EXPECT_EQ(record.GetProperty(Key::kConnectionName), L"Renamed site");
    EXPECT_EQ(record.GetProperty(Key::kConnectionType), L"SFTP");
    EXPECT_EQ(record.GetProperty(Key::kPortNumber), L"2222");
    EXPECT_EQ(record.GetProperty(Key::kPassiveMode), L"FALSE");
    EXPECT_EQ(m_explorer->asked.back(), std::make_pair(std::wstring(L"Existing"), std::wstring(L"Renamed site")));
    // The dialog writes into the caller's record and hands back that same pointer, not a copy.
    EXPECT_EQ(m_dialog->GetConnectionRecord(), &record);

    // Keeping its own name is no clash.
    Open(&record);
    // The record is now called "Renamed site", which the fake's set does not contain; the save
    // passes because old and new name are equal.
    EXPECT_EQ(Save(), "");
    EXPECT_EQ(m_dialog->result(), 1);
}

// Switching the server type overwrites the port and resets the controls; going back does not
// restore what was there before.
TEST_F(ConnectionDialog, ServerTypeSetsPortAndControls)
{
    Open(nullptr);
    QComboBox* serverType = Field<QComboBox>("serverType");
    Retype("port", "8021");
    QTest::keyClick(serverType, Qt::Key_Down);
    EXPECT_EQ(serverType->currentText(), "SFTP");
    // The typed 8021 is replaced by the default of the new type, and the way back gives 21, not
    // 8021.
    EXPECT_EQ(Edit("port")->text(), "22");
    EXPECT_FALSE(Field<QCheckBox>("passiveMode")->isChecked());
    EXPECT_FALSE(Field<QCheckBox>("passiveMode")->isEnabled());
    EXPECT_FALSE(Field<QComboBox>("connectionType")->isEnabled());
    EXPECT_FALSE(Field<QComboBox>("transferType")->isEnabled());
    EXPECT_TRUE(Edit("privateKey")->isEnabled());
    EXPECT_TRUE(Field<QPushButton>("privateKeyButton")->isEnabled());

    QTest::keyClick(serverType, Qt::Key_Up);
    EXPECT_EQ(serverType->currentText(), "FTP");
    EXPECT_EQ(Edit("port")->text(), "21");
    // SFTP cleared the check mark. Returning to FTP enables the box again but leaves it unchecked,
    // unlike in a fresh dialog.
    EXPECT_FALSE(Field<QCheckBox>("passiveMode")->isChecked());
    EXPECT_TRUE(Field<QCheckBox>("passiveMode")->isEnabled());
    EXPECT_TRUE(Field<QComboBox>("connectionType")->isEnabled());
    EXPECT_FALSE(Edit("privateKey")->isEnabled());

    // The port takes digits only, six at most.
    Retype("port", "12a34567");
    // The letter is refused and the digits 1 to 6 fill the field, so the 7 no longer fits.
    EXPECT_EQ(Edit("port")->text(), "123456");
}

TEST_F(ConnectionDialog, FoldersAndKeyAreStoredWithSlashes)
{
    const QString temp = QDir::tempPath();
    struct SCase {
        QString localFolder;
        QString privateKey;
        std::wstring storedFolder;
        std::wstring storedKey;
    };
    // An empty folder, a bare "/" and the relative "x" all fall back to the temp path plus the
    // label. " /srv/site/// " loses its blanks, then its trailing slashes, and is kept as
    // "/srv/site". The key path is trimmed too, but may be empty.
    const std::vector<SCase> cases = {
        {"", " /k/id ", ToWString(temp + "/Site"), L"/k/id"},
        {"/", "", ToWString(temp + "/Site"), L""},
        {"x", "", ToWString(temp + "/Site"), L""},
        {" /srv/site/// ", "", L"/srv/site", L""},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.localFolder.toStdString());
        CConnectionRecord record = StoredSftpRecord();
        Open(&record);
        Retype("label", "Site");
        Retype("localFolder", test.localFolder);
        Retype("privateKey", test.privateKey);
        EXPECT_EQ(Save(), "");
        EXPECT_EQ(record.GetProperty(Key::kLocalFolder), test.storedFolder);
        EXPECT_EQ(record.GetProperty(Key::kPrivateKey), test.storedKey);
    }
}

// While the folder is still derived from the label it changes with each typed letter; picking one
// by hand ends that link.
TEST_F(ConnectionDialog, PickedFolderNoLongerFollowsTheLabel)
{
    QTemporaryDir picked;
    Open(nullptr);
    QTest::keyClicks(Edit("label"), "One");
    EXPECT_EQ(Edit("localFolder")->text(), QDir::tempPath() + "/One");

    const QString title =
        WhileModal([&] { QTest::mouseClick(Field<QPushButton>("localFolderButton"), Qt::LeftButton); },
                   [&](QWidget* modal) {
                       // "fileNameEdit" is the object name inside Qt's own file dialog, so this
                       // needs the Qt dialog rather than the platform's native one.
                       auto* fileName = modal->findChild<QLineEdit*>("fileNameEdit");
                       ASSERT_NE(fileName, nullptr);
                       QTest::keyClicks(fileName, picked.path());
                       QTest::keyClick(fileName, Qt::Key_Return);
                   });
    EXPECT_EQ(title, "Select folder");
    EXPECT_EQ(Edit("localFolder")->text(), picked.path());
    QTest::keyClicks(Edit("label"), "Two");
    // The second typing is added to the first. A folder still tied to the label would now end in
    // "/OneTwo".
    EXPECT_EQ(Edit("label")->text(), "OneTwo");
    EXPECT_EQ(Edit("localFolder")->text(), picked.path());
}

TEST_F(ConnectionDialog, KeyFileIsPickedWithItsButton)
{
    QTemporaryDir folder;
    const QString key = folder.filePath("id_test");
    // The file has to exist for the picker to accept it; its content does not matter, so it stays
    // empty.
    QFile file(key);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    CConnectionRecord record = StoredSftpRecord();
    Open(&record);

    const QString title = WhileModal([&] { QTest::mouseClick(Field<QPushButton>("privateKeyButton"), Qt::LeftButton); },
                                     [&](QWidget* modal) {
                                         auto* fileName = modal->findChild<QLineEdit*>("fileNameEdit");
                                         ASSERT_NE(fileName, nullptr);
                                         // Selects whatever name the picker starts with, so that
                                         // the typed path replaces it instead of being added to
                                         // it.
                                         QTest::keyClick(fileName, Qt::Key_A, Qt::ControlModifier);
                                         QTest::keyClicks(fileName, key);
                                         QTest::keyClick(fileName, Qt::Key_Return);
                                     });
    EXPECT_EQ(title, "Select key file");
    EXPECT_EQ(Edit("privateKey")->text(), key);
    EXPECT_EQ(Save(), "");
    EXPECT_EQ(record.GetProperty(Key::kPrivateKey), ToWString(key));
}

// Runs the dialog through exec rather than show, and ends it in three ways: Save gives 1, Cancel
// and the Escape key give 0.
TEST_F(ConnectionDialog, ExecAnswersOneForSaveAndZeroOtherwise)
{
    CConnectionRecord record = StoredSftpRecord();
    for (const auto& [finish, result] : std::vector<std::pair<std::function<void(CFTPEditConnectionDlg&)>, int>>{
             {[this](CFTPEditConnectionDlg&) { QTest::mouseClick(Button("&Save"), Qt::LeftButton); }, 1},
             {[this](CFTPEditConnectionDlg&) { QTest::mouseClick(Button("&Cancel"), Qt::LeftButton); }, 0},
             {[](CFTPEditConnectionDlg& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }, 0},
         }) {
        m_dialog = std::make_unique<CFTPEditConnectionDlg>(&record, nullptr);
        // exec blocks, so the closing step is queued beforehand and runs once its event loop
        // starts. The init capture copies finish because C++17 does not let a lambda capture a
        // structured binding by name alone.
        QTimer::singleShot(0, m_dialog.get(), [&, finish = finish] { finish(*m_dialog); });
        EXPECT_EQ(m_dialog->exec(), result);
    }
}

} // namespace

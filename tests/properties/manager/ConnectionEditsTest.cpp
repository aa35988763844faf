/*
 * Edits an FTP connection through the host's property grid, the property manager and the tree,
 * then compares the connection's record, the text the grid shows and the settings store. The
 * fixture starts the component with one connection and puts it in the grid, and typed edits go
 * through a helper that plays the keyboard and hands back the warnings it closed. The two tests
 * about a pair of connections stop that component and start another with two records that differ
 * only in their names. Where the grid may catch up later, the checks poll it instead of reading it
 * once.
 */
#include "tests/core/questions/DialogDriver.h"
#include "tests/properties/manager/GridRows.h"
#include "tests/remote/connection/ConnectionFixture.h"

#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Views/ExplTreeCtrl.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Host/Preferences.h"
#include "Host/PropertyGrid.h"
#include "SDK/Application.h"
#include "SDK/SettingsStore.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

// The connection set of a real connection, edited through the host's grid: the record, the grid and the store must
// agree afterwards.

namespace {

// A row's editor may be the line edit itself or a widget that contains one, so the children are
// searched when the cast fails. The result is null when the row has no editor or its editor holds
// no line edit.
QLineEdit* Editor(const std::wstring& key)
{
    QWidget* editor = Grid().EditorOf(key);
    auto* edit = qobject_cast<QLineEdit*>(editor);
    return edit || !editor ? edit : editor->findChild<QLineEdit*>();
}

// The section is fixed, so with two connections this reads the one stored as Entry1, whichever of
// them a test edits.
std::wstring Stored(const std::wstring& key)
{
    return HostApplication().GetSettingsStore()->ReadString(L"FTP\\Entry1", key);
}

class ConnectionEdits : public CConnectionTest {
protected:
    void SetUp() override
    {
        CConnectionTest::SetUp();
        CConnectionRecord record = m_server->Record();
        // The remote folder starts empty, whatever the server's record carries.
        record.SetProperty(Key::kRemoteFolder, L"");
        StartComponent(record);
        Grid().show();
        CFSTreeItem* root = ConnectionRoot();
        ASSERT_NE(root, nullptr);
        Component().GetFBView()->SelectItem(root, 0);
        root->ShowProperties();
        ASSERT_EQ(Shown(L"ftp:con_name"), m_server->Name().toStdWString());
    }

    // This is the connection manager's own record, not a copy, so a read after an edit sees the
    // current values. A test that prepares new values copies it first.
    CConnectionRecord& Record() { return *ConnectionManager()->GetConnection(); }

    /// Types the text into the row, as a person does, and closes every warning that follows with Ok.
    QStringList Type(const std::wstring& key, const QString& text)
    {
        QStringList warnings;
        QLineEdit* edit = Editor(key);
        EXPECT_NE(edit, nullptr);
        if (!edit)
            return warnings;
        // Declared before the driver, whose callback refers to it, and filled in below. It must be
        // set before the Return key can bring up a dialog, since calling an empty std::function
        // throws.
        std::function<void(QDialog&)> closeWarning;
        auto driver = std::make_unique<CDialogDriver>([&](QDialog& dialog) { closeWarning(dialog); });
        closeWarning = [&](QDialog& dialog) {
            // The cast to a reference throws std::bad_cast for any dialog that is not a message
            // box, so no other kind is recorded as a warning.
            auto& box = dynamic_cast<QMessageBox&>(dialog);
            // Title and text are joined, so a box titled "Warning" with the text "Field Port is
            // empty" becomes "Warning: Field Port is empty", the form that the tests compare with.
            warnings << box.windowTitle() + ": " + box.text();
            QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
        };
        edit->setFocus();
        edit->selectAll();
        // An empty text would send no key at all and leave the old value in place, so the selected
        // text is deleted with a key of its own.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
        // Return commits the edit. The driver lives only until this method returns, so a warning
        // must appear and be closed before then to be in the list.
        QTest::keyClick(edit, Qt::Key_Return);
        return warnings;
    }
};

} // namespace

// One typed host has to reach two keys, in the record as well as in the store.
TEST_F(ConnectionEdits, AHostIsStoredAsHostAndFullHostAndSaved)
{
    EXPECT_TRUE(Type(L"ftp:host", "mirror.localhost").isEmpty());
    EXPECT_EQ(Record().GetProperty(Key::kHostName), L"mirror.localhost");
    EXPECT_EQ(Record().GetProperty(Key::kFullHostName), L"mirror.localhost");
    EXPECT_EQ(Stored(Key::kHostName), L"mirror.localhost");
    EXPECT_EQ(Stored(Key::kFullHostName), L"mirror.localhost");
}

TEST_F(ConnectionEdits, AnEmptyRequiredRowIsRefusedAndTheStoredValueShownAgain)
{
    // Each row is emptied in turn, and the warning doubles as the trace that names the failing
    // case.
    const struct {
        const wchar_t* row;
        const std::wstring* key;
        const char* warning;
    } cases[] = {
        {L"ftp:port", &Key::kPortNumber, "Warning: Field Port is empty"},
        {L"ftp:host", &Key::kHostName, "Warning: Field Host name is empty"},
        {L"ftp:user", &Key::kUserName, "Warning: Field User name is empty"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.warning);
        const std::wstring before = Record().GetProperty(*row.key);
        // With an empty value to start from, the check below could not tell a refusal from a
        // stored empty text.
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(Type(row.row, {}), QStringList(row.warning));
        EXPECT_EQ(Record().GetProperty(*row.key), before);
        // The grid may show its set anew after the refusal, and the row can be absent for a
        // moment, hence the polling.
        EXPECT_TRUE(WaitFor([&] { return Shown(row.row) == before; }));
        // The grid is not left busy: the next edit is taken.
        EXPECT_TRUE(Type(L"ftp:password", "next").isEmpty());
        EXPECT_EQ(Record().GetProperty(Key::kPassword), L"next");
    }
}

TEST_F(ConnectionEdits, ARefusalWithNothingSelectedLeavesTheGridWorking)
{
    // Nothing shows the connection again after the warning, so only the handler itself can end its busy state.
    Component().GetFBView()->GetTreeView()->clearSelection();
    // Clearing the tree's selection must leave the connection in the grid, or there would be no
    // port row to type into.
    ASSERT_EQ(Shown(L"ftp:con_name"), m_server->Name().toStdWString());
    const std::wstring port = Record().GetProperty(Key::kPortNumber);
    EXPECT_EQ(Type(L"ftp:port", {}), QStringList("Warning: Field Port is empty"));
    EXPECT_EQ(Record().GetProperty(Key::kPortNumber), port);
    EXPECT_TRUE(Type(L"ftp:user", "next").isEmpty());
    EXPECT_EQ(Record().GetProperty(Key::kUserName), L"next");
    EXPECT_EQ(Stored(Key::kUserName), L"next");
}

TEST_F(ConnectionEdits, FoldersLoseTheirTrailingSeparators)
{
    // All trailing separators go, not just one: "/home/user///" becomes "/home/user", and "/"
    // becomes empty because nothing else is left. The order matters: the first case leaves a
    // folder behind, so the empty result of the second can only come from its own edit.
    const struct {
        const wchar_t* row;
        const std::wstring* key;
        QString typed;
        std::wstring stored;
    } cases[] = {
        {L"ftp:remote_folder", &Key::kRemoteFolder, "/home/user///", L"/home/user"},
        {L"ftp:remote_folder", &Key::kRemoteFolder, "/", L""},
        {L"ftp:local_folder", &Key::kLocalFolder, m_local.path() + "/", m_local.path().toStdWString()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.typed.toStdString());
        EXPECT_TRUE(Type(row.row, row.typed).isEmpty());
        EXPECT_EQ(Record().GetProperty(*row.key), row.stored);
        EXPECT_EQ(Shown(row.row), row.stored);
        EXPECT_EQ(Stored(*row.key), row.stored);
    }
}

TEST_F(ConnectionEdits, AMissingLocalFolderIsWarnedAboutAndStoredAll)
{
    // The folder is missing, yet the warning does not stop the edit: the value is stored, without
    // its last separator.
    const QString missing = m_local.path() + "/not/there/";
    EXPECT_EQ(Type(L"ftp:local_folder", missing), QStringList("Warning: Default local folder is not exists!"));
    EXPECT_EQ(Record().GetProperty(Key::kLocalFolder), (m_local.path() + "/not/there").toStdWString());

    // Folders of the component's home system lose their trailing separators too, a drive's own included.
    const struct {
        const char* typed;
        const wchar_t* stored;
    } windowsFolders[] = {{"C:\\work\\", L"C:\\work"}, {"C:\\", L"C:"}};
    for (const auto& row : windowsFolders) {
        SCOPED_TRACE(row.typed);
        // Whether these folders exist depends on the machine, so a warning is closed here but not
        // compared.
        Type(L"ftp:local_folder", row.typed);
        EXPECT_EQ(Record().GetProperty(Key::kLocalFolder), row.stored);
        EXPECT_EQ(Shown(L"ftp:local_folder"), row.stored);
        EXPECT_EQ(Stored(Key::kLocalFolder), row.stored);
    }
}

TEST_F(ConnectionEdits, TheDialogsValuesRenameTheConnectionEverywhere)
{
    // The changes are made on a copy, so the connection's record can only get them through the
    // property manager.
    CConnectionRecord edited = Record();
    edited.SetProperty(Key::kConnectionName, L"Renamed site");
    edited.SetProperty(Key::kUserName, L"other");
    edited.SetProperty(Key::kLocalFolder, m_local.path().toStdWString());
    Component().GetPropertyManager()->SetConnectionValues(&edited);
    EXPECT_EQ(Record().GetProperty(Key::kConnectionName), L"Renamed site");
    EXPECT_EQ(Record().GetProperty(Key::kUserName), L"other");
    EXPECT_EQ(ConnectionRoot()->GetName(), L"Renamed site");
    EXPECT_EQ(Stored(Key::kConnectionName), L"Renamed site");
    EXPECT_EQ(Stored(Key::kUserName), L"other");
}

// F2 renames the connection in the tree while the grid shows it: the grid shows the new name, and a later edit there
// keeps it instead of giving the connection back its old one.
TEST_F(ConnectionEdits, AnEditAfterARenameInTheTreeKeepsTheNewName)
{
    ConnectionRoot()->Rename(L"renamed in the tree");
    ASSERT_TRUE(WaitFor([&] { return ConnectionRoot(L"renamed in the tree") != nullptr; }));
    EXPECT_TRUE(WaitFor([&] { return Shown(L"ftp:con_name") == L"renamed in the tree"; }));

    // The edit is made in another row on purpose: it must not write an outdated name back along
    // with the user name.
    EXPECT_TRUE(Type(L"ftp:user", "someone").isEmpty());
    EXPECT_EQ(Record().GetProperty(Key::kUserName), L"someone");
    EXPECT_EQ(ConnectionRoot()->GetName(), L"renamed in the tree");
    EXPECT_EQ(Record().GetProperty(Key::kConnectionName), L"renamed in the tree");
    EXPECT_EQ(Stored(Key::kConnectionName), L"renamed in the tree");
}

TEST_F(ConnectionEdits, ANameThatAnotherConnectionHasIsRefusedOnceAndNotSaved)
{
    // The fixture has already started a component with a single connection, which has to go before
    // one with two can start.
    StopComponent();
    CConnectionRecord first = m_server->Record();
    first.SetProperty(Key::kConnectionName, L"first");
    first.SetProperty(Key::kLocalFolder, m_local.path().toStdWString());
    CConnectionRecord second = first;
    second.SetProperty(Key::kConnectionName, L"second");
    StartComponent({first, second});
    CFSTreeItem* root = ConnectionRoot(L"first");
    ASSERT_NE(root, nullptr);
    Component().GetFBView()->SelectItem(root, 0);
    root->ShowProperties();
    ASSERT_EQ(Shown(L"ftp:con_name"), L"first");
    const std::wstring storedBefore = Stored(Key::kConnectionName);

    QStringList warnings;
    CDialogDriver driver([&](QDialog& dialog) {
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        warnings << box.text();
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    });
    CConnectionRecord edited = first;
    edited.SetProperty(Key::kConnectionName, L"second");
    edited.SetProperty(Key::kUserName, L"changed");
    Component().GetPropertyManager()->SetConnectionValues(&edited);

    // The list must hold exactly one text, so a second warning about the same name fails the test
    // too.
    EXPECT_EQ(warnings, QStringList("The connection with the same name already exists"));
    EXPECT_EQ(ConnectionRoot(L"first")->GetName(), L"first");
    EXPECT_NE(ConnectionRoot(L"second"), nullptr);
    EXPECT_EQ(ConnectionManager(L"first")->GetConnection()->GetProperty(Key::kConnectionName), L"first");
    EXPECT_TRUE(WaitFor([&] { return Shown(L"ftp:con_name") == L"first"; }));
    EXPECT_EQ(Stored(Key::kConnectionName), storedBefore);
}

TEST_F(ConnectionEdits, AnEditWhoseWarningOutlastedItsConnectionInTheGridStoresNothing)
{
    StopComponent();
    CConnectionRecord first = m_server->Record();
    first.SetProperty(Key::kConnectionName, L"first");
    first.SetProperty(Key::kLocalFolder, m_local.path().toStdWString());
    CConnectionRecord second = first;
    second.SetProperty(Key::kConnectionName, L"second");
    StartComponent({first, second});
    CFSTreeItem* root = ConnectionRoot(L"first");
    ASSERT_NE(root, nullptr);
    Component().GetFBView()->SelectItem(root, 0);
    root->ShowProperties();

    // While the warning about the missing folder is open, the person has the grid show the other connection.
    CDialogDriver driver([&](QDialog& dialog) {
        CFSTreeItem* other = ConnectionRoot(L"second");
        Component().GetFBView()->SelectItem(other, 0);
        other->ShowProperties();
        QTest::mouseClick(dynamic_cast<QMessageBox&>(dialog).button(QMessageBox::Ok), Qt::LeftButton);
    });
    // The keys are sent by hand because the shared typing helper answers a warning with Ok only
    // and could not switch the grid first.
    QLineEdit* edit = Editor(L"ftp:local_folder");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, m_local.path() + "/not/there");
    QTest::keyClick(edit, Qt::Key_Return);

    // Without the warning the grid would never have switched, and the checks below would prove
    // nothing.
    ASSERT_TRUE(driver.HasShown());
    EXPECT_EQ(Shown(L"ftp:con_name"), L"second");
    // The typed folder must reach neither the connection now in the grid nor the one where the
    // edit began.
    EXPECT_EQ(ConnectionManager(L"second")->GetConnection()->GetProperty(Key::kLocalFolder),
              m_local.path().toStdWString());
    EXPECT_EQ(Shown(L"ftp:local_folder"), m_local.path().toStdWString());
    EXPECT_EQ(ConnectionManager(L"first")->GetConnection()->GetProperty(Key::kLocalFolder),
              m_local.path().toStdWString());
}

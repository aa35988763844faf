#include "tests/core/questions/DialogDriver.h"
#include "tests/remote/connection/ConnectionFixture.h"

#include "Components/FTPFS/FTPFSData.h"
#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Store/Configurations.h"
#include "Explorer/Views/ExplTreeCtrl.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Host/Preferences.h"
#include "Host/PropertyGrid.h"
#include "SDK/Application.h"
#include "SDK/SettingsStore.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The property list that a connection gives the host for its root and its entries, the edits that come back through
// it, and the connection dialog's changes; modes are read back from the server's disk.

namespace {

CPropertyGrid& Grid()
{
    return dynamic_cast<CPropertyGrid&>(*HostApplication().GetPropertyGrid());
}

std::wstring Stored(const std::wstring& key)
{
    return HostApplication().GetSettingsStore()->ReadString(L"FTP\\Entry1", key);
}

std::wstring ShownConnection()
{
    auto* set = dynamic_cast<CPropertySet*>(Grid().GetActivePropertySet());
    if (!set)
        return L"<no set>";
    for (const CPropertySet::SRow& row : set->Rows())
        if (row.variable->GetKey() == L"ftp:con_name")
            return row.variable->GetString();
    return L"<no connection>";
}

struct SListRow {
    QString name;
    QString value;
    QString rest;
};

/// The groups and rows of a property list in their order, each with its value and whatever follows the description.
std::vector<SListRow> Rows(const std::wstring& xml)
{
    static const QRegularExpression row(
        R"re(<prop[^>]* name = "([^"]*)" value = "([^"]*)" description = "[^"]*"([^>]*)>)re");
    std::vector<SListRow> rows;
    for (auto match = row.globalMatch(QString::fromStdWString(xml)); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        rows.push_back({found.captured(1), found.captured(2), found.captured(3)});
    }
    return rows;
}

QStringList Names(const std::vector<SListRow>& rows)
{
    QStringList names;
    for (const SListRow& row : rows)
        names << row.name;
    return names;
}

const SListRow& RowNamed(const std::vector<SListRow>& rows, const QString& name)
{
    for (const SListRow& row : rows)
        if (row.name == name)
            return row;
    static const SListRow none{"<none>", "<none>", {}};
    return none;
}

/// A record's values, where a key that is missing and a key with an empty value are the same.
CConnectionRecord::CProperties Values(const CConnectionRecord& record)
{
    CConnectionRecord::CProperties values = record.GetProperties();
    for (auto entry = values.begin(); entry != values.end();)
        entry = entry->second.empty() ? values.erase(entry) : std::next(entry);
    return values;
}

const QStringList kPermissionRows = {"String Code",      "Numerical Code",  "Read by owner",    "Write by owner",
                                     "Execute by owner", "Read by group",   "Write by group",   "Execute by group",
                                     "Read by others",   "Write by others", "Execute by others"};

class RemoteList : public CConnectionTest {
protected:
    void SetUp() override
    {
        CConnectionTest::SetUp();
        ASSERT_TRUE(m_server->Write("a&b.txt", QByteArray(1536, 'x')));
        ASSERT_TRUE(QFile::setPermissions(m_server->DiskPath("a&b.txt"), Mode(775)));
        QFile file(m_server->DiskPath("a&b.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Noon in the middle of a year: no time zone moves it into another year.
        ASSERT_TRUE(
            file.setFileTime(QDateTime(QDate(2021, 6, 15), QTime(12, 0), Qt::UTC), QFileDevice::FileModificationTime));
        file.close();
        ASSERT_TRUE(m_server->Write("docs/page.html", "p"));
    }

    static CConnectionRecord WithDialogValues(CConnectionRecord record, const std::wstring& name)
    {
        record.SetProperty(Key::kConnectionName, name);
        // As the connection dialog stores them, so that it can save them back unchanged.
        record.SetProperty(Key::kFullHostName, record.GetProperty(Key::kHostName));
        return record;
    }

    void Start(const std::wstring& passiveMode)
    {
        CConnectionRecord record = WithDialogValues(m_server->Record(), L"site");
        record.SetProperty(Key::kLocalFolder, m_local.path().toStdWString());
        record.SetProperty(Key::kPassiveMode, passiveMode);
        StartComponent(record);
    }

    /// A decimal-coded mode such as 755 as the disk's permission bits, and back.
    static QFile::Permissions Mode(int mode)
    {
        const int digits[] = {mode / 100 % 10, mode / 10 % 10, mode % 10};
        QFile::Permissions permissions;
        for (int kind = 0; kind < 3; ++kind)
            for (int bit = 0; bit < 3; ++bit)
                if (digits[kind] & (4 >> bit))
                    permissions |= kBits[kind][bit];
        return permissions;
    }

    int DiskMode(const QString& name) const
    {
        const QFile::Permissions permissions = QFile::permissions(m_server->DiskPath(name));
        int mode = 0;
        for (int kind = 0; kind < 3; ++kind) {
            int digit = 0;
            for (int bit = 0; bit < 3; ++bit)
                if (permissions & kBits[kind][bit])
                    digit |= 4 >> bit;
            mode = mode * 10 + digit;
        }
        return mode;
    }

    static constexpr QFile::Permission kBits[3][3] = {
        {QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner},
        {QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup},
        {QFile::ReadOther, QFile::WriteOther, QFile::ExeOther},
    };

    std::wstring Permissions(const std::wstring& name)
    {
        CFSTreeItem* entry = Child(ConnectionRoot(), name);
        return entry ? dynamic_cast<CFTPFSData*>(entry->GetData())->GetFileData().permissions : L"<gone>";
    }

    static std::wstring List(CFSTreeItem* node)
    {
        std::wstring xml;
        EXPECT_EQ(node->GetPropertiesXML(0, xml), 1);
        return xml;
    }
};

} // namespace

TEST_F(RemoteList, TheRootsListShowsTheRecordAndNoPermissions)
{
    // Only "TRUE" checks the box.
    Start(L"true");
    const std::wstring xml = List(ConnectionRoot());
    EXPECT_NE(xml.find(L"<headercombo value = \"FTP Manager\">"), std::wstring::npos);
    const std::vector<SListRow> rows = Rows(xml);
    EXPECT_EQ(Names(rows),
              QStringList({"General", "Connection Type", "Connection Name", "Port Number", "Host Name", "User Name",
                           "Password", "Remote Folder", "Local Folder", "Transfer Type", "Passive Mode"}));
    EXPECT_EQ(RowNamed(rows, "Connection Name").value, "site");
    EXPECT_EQ(RowNamed(rows, "Port Number").value, QString::number(m_server->Port()));
    EXPECT_TRUE(RowNamed(rows, "Connection Type").rest.contains(R"(readonly = "true")"));
    EXPECT_TRUE(RowNamed(rows, "Password").rest.contains(R"(password = "true")"));
    EXPECT_EQ(RowNamed(rows, "Passive Mode").value, "0");
}

TEST_F(RemoteList, AnEntrysListEscapesItsNameAndGivesTheYearInTwoDigits)
{
    Start(Value::kTrue);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CFSTreeItem* file = Child(ConnectionRoot(), L"a&b.txt");
    ASSERT_NE(file, nullptr);
    const std::wstring xml = List(file);
    EXPECT_NE(xml.find(L"<headercombo value = \"FTP File/Directory Properties\">"), std::wstring::npos);
    const std::vector<SListRow> rows = Rows(xml);
    EXPECT_EQ(Names(rows), QStringList({"General", "Server type", "Connection name", "File name", "Type", "Full Path",
                                        "File size", "File creation time", "File permissions"}) +
                               kPermissionRows);
    EXPECT_EQ(RowNamed(rows, "Server type").value, "FTP");
    EXPECT_EQ(RowNamed(rows, "File name").value, "a&amp;b.txt");
    EXPECT_TRUE(RowNamed(rows, "Full Path").value.endsWith("/a&amp;b.txt"));
    EXPECT_EQ(RowNamed(rows, "File size").value, "1.50 Kb (1 536 bytes)");
    const QString created = RowNamed(rows, "File creation time").value;
    EXPECT_TRUE(QRegularExpression(R"(^\d\d\.06\.21, \d\d:\d\d:\d\d$)").match(created).hasMatch())
        << created.toStdString();
    EXPECT_EQ(RowNamed(rows, "String Code").value, "-rwxrwxr-x");
    EXPECT_EQ(RowNamed(rows, "Numerical Code").value, "775");
    QString boxes;
    for (const QString& box : kPermissionRows.mid(2))
        boxes += RowNamed(rows, box).value;
    EXPECT_EQ(boxes, "111111101");

    const std::vector<SListRow> folder = Rows(List(Child(ConnectionRoot(), L"docs")));
    EXPECT_EQ(Names(folder), QStringList({"General", "Server type", "Connection name", "Folder name", "Type",
                                          "Full Path", "Folder creation time", "Folder permissions"}) +
                                 kPermissionRows);
    EXPECT_EQ(RowNamed(folder, "Type").value, "Folder");
}

TEST_F(RemoteList, PermissionEditsOfTheListChangeTheModeOnTheServer)
{
    Start(Value::kTrue);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    const struct {
        const wchar_t* row;
        const wchar_t* value;
        int mode;
        const wchar_t* shown;
    } cases[] = {
        {L"Write by group", L"0", 755, L"-rwxr-xr-x"},
        // Codes that make no mode up to 7777, or no permission at all, change nothing.
        {L"Numerical Code", L"0", 755, L"-rwxr-xr-x"},
        {L"Numerical Code", L"999", 755, L"-rwxr-xr-x"},
        {L"Numerical Code", L"10644", 755, L"-rwxr-xr-x"},
        {L"Numerical Code", L"6a4", 755, L"-rwxr-xr-x"},
        {L"Numerical Code", L"", 755, L"-rwxr-xr-x"},
        {L"Numerical Code", L"0644", 644, L"-rw-r--r--"},
        {L"String Code", L"-rwx------", 700, L"-rwx------"},
        {L"Execute by others", L"1", 701, L"-rwx-----x"},
        {L"Size", L"1", 701, L"-rwx-----x"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE((QString::fromWCharArray(row.row) + " " + QString::fromWCharArray(row.value)).toStdString());
        CFSTreeItem* file = Child(ConnectionRoot(), L"a&b.txt");
        ASSERT_NE(file, nullptr);
        file->SetProperty(row.row, row.value);
        // The change runs in the worker, before the listing queued behind it.
        ConnectionRoot()->RefreshItem();
        ASSERT_TRUE(WaitFor([&] {
            CFSTreeItem* entry = Child(ConnectionRoot(), L"a&b.txt");
            return ConnectionRoot()->GetPendingCount() == 0 && entry && entry->GetPendingCount() == 0;
        }));
        EXPECT_EQ(DiskMode("a&b.txt"), row.mode);
        EXPECT_EQ(Permissions(L"a&b.txt"), row.shown);
    }
}

TEST_F(RemoteList, AnEditOfTheRootsListIsStoredAndSavedAtOnce)
{
    Start(Value::kFalse);
    CFSTreeItem* root = ConnectionRoot();
    ASSERT_NE(root, nullptr);
    const struct {
        const wchar_t* row;
        const wchar_t* value;
        const std::wstring* key;
        const wchar_t* stored;
    } cases[] = {
        {L"Port Number", L"2121", &Key::kPortNumber, L"2121"},
        {L"Passive Mode", L"1", &Key::kPassiveMode, L"TRUE"},
        {L"Passive Mode", L"true", &Key::kPassiveMode, L"FALSE"},
        {L"Remote Folder", L"/www", &Key::kRemoteFolder, L"/www"},
        // The dialog shows and saves the full host name, so it takes the edit too.
        {L"Host Name", L"mirror.localhost", &Key::kFullHostName, L"mirror.localhost"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE((QString::fromWCharArray(row.row) + " " + QString::fromWCharArray(row.value)).toStdString());
        EXPECT_EQ(root->SetProperty(row.row, row.value), 1);
        EXPECT_EQ(ConnectionManager()->GetConnection()->GetProperty(*row.key), row.stored);
        EXPECT_EQ(Stored(*row.key), row.stored);
    }
    EXPECT_EQ(Stored(Key::kHostName), L"mirror.localhost");

    // The connection dialog opens on the host that the list stored.
    root->ShowProperties();
    QString host;
    CDialogDriver driver([&](QDialog& dialog) {
        if (auto* edit = dialog.findChild<QLineEdit*>("host"))
            host = edit->text();
        QTest::mouseClick(FindButton(dialog, "&Cancel"), Qt::LeftButton);
    });
    root->ModifyConnection();
    ASSERT_TRUE(driver.HasShown());
    EXPECT_EQ(host, "mirror.localhost");

    root->SetProperty(Key::kConnectionName, L"renamed");
    EXPECT_TRUE(WaitFor([&] { return ConnectionRoot(L"renamed") && Stored(Key::kConnectionName) == L"renamed"; }));
}

TEST_F(RemoteList, ModifyActsOnlyWhileTheGridLastShowedTheConnectionItself)
{
    Start(Value::kTrue);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    Child(ConnectionRoot(), L"a&b.txt")->ShowProperties();
    CDialogDriver dialog([](QDialog& shown) { shown.reject(); });
    ConnectionRoot()->ModifyConnection();
    EXPECT_FALSE(dialog.HasShown());
}

namespace {

/// A server whose listings give its own permission letters, as MLSD does where it has no mode to tell.
class LettersList : public RemoteList {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        QFile listing(m_listing.filePath("listing"));
        EXPECT_TRUE(listing.open(QIODevice::WriteOnly));
        listing.write("type=file;size=1;modify=20210615120000;perm=adfrw; letters.txt\r\n");
        listing.close();
        SScriptedFaults faults;
        faults.listingFile = listing.fileName();
        return std::make_unique<CFtpTestServer>(EFtpServer::Scripted, Value::kStandard, faults);
    }

    QTemporaryDir m_listing;
};

} // namespace

TEST_F(LettersList, LettersThatMakeNoModeCheckNoPermissionBox)
{
    Start(Value::kTrue);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CFSTreeItem* entry = Child(ConnectionRoot(), L"letters.txt");
    ASSERT_NE(entry, nullptr);
    const std::vector<SListRow> rows = Rows(List(entry));
    EXPECT_EQ(RowNamed(rows, "String Code").value, "adfrw");
    QString boxes;
    for (const QString& box : kPermissionRows.mid(2))
        boxes += RowNamed(rows, box).value;
    EXPECT_EQ(boxes, "000000000");
}

namespace {

/// Answers each modal dialog that opens while it lives, once, from inside the dialog's own event loop.
class CEveryDialog {
public:
    explicit CEveryDialog(std::function<void(QDialog&)> answer) : m_answer(std::move(answer))
    {
        m_poll.setInterval(2);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || m_answered.contains(dialog))
                return;
            m_answered << dialog;
            QApplication::setActiveWindow(dialog);
            m_answer(*dialog);
        });
        m_poll.start();
    }

private:
    std::function<void(QDialog&)> m_answer;
    QList<QPointer<QDialog>> m_answered;
    QTimer m_poll;
};

} // namespace

TEST_F(RemoteList, ModifyKeepsTheNodeTheRecordAndTheStoreTogetherWhicheverSetTheGridShows)
{
    CConnectionRecord first = WithDialogValues(m_server->Record(), L"first");
    first.SetProperty(Key::kLocalFolder, m_local.path().toStdWString());
    const CConnectionRecord second = WithDialogValues(first, L"second");
    StartComponent({first, second});
    CExplTreeCtrl* tree = Component().GetFBView()->GetTreeView();
    tree->FindRow(ServersRoot())->setExpanded(true);
    const auto center = [&](const std::wstring& name) {
        QTreeWidgetItem* row = tree->FindRow(ConnectionRoot(name));
        return row ? tree->visualItemRect(row).center() : QPoint(-1, -1);
    };

    // The host's grid is shared: another component may fill it, and so may a connection that another view selects.
    QB::SDK::IPropertySet* otherComponent = Grid().CreatePropertySet(L"Another component's set");
    const struct {
        const char* shownMeanwhile;
        std::function<void()> show;
    } cases[] = {
        {"the other connection", [&] { ConnectionRoot(L"second")->ShowProperties(); }},
        {"another component's set", [&] { Grid().ShowPropertySet(otherComponent); }},
    };
    std::wstring name = L"first";
    for (const auto& row : cases) {
        SCOPED_TRACE(row.shownMeanwhile);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, center(name));
        ASSERT_EQ(ShownConnection(), name);
        row.show();
        ASSERT_NE(ShownConnection(), name);

        const std::wstring renamed = name + L"+";
        const QString user = QString::fromStdWString(L"user of " + renamed);
        QStringList warnings;
        CEveryDialog answers([&](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                warnings << box->text();
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                return;
            }
            auto* label = dialog.findChild<QLineEdit*>("label");
            auto* userName = dialog.findChild<QLineEdit*>("userName");
            ASSERT_TRUE(label && userName);
            label->selectAll();
            QTest::keyClicks(label, QString::fromStdWString(renamed));
            userName->selectAll();
            QTest::keyClicks(userName, user);
            QTest::mouseClick(FindButton(dialog, "&Save"), Qt::LeftButton);
        });
        // The right click lands on the selected row, which stays selected without showing its properties again.
        bool chosen = false;
        QTimer menu;
        menu.setInterval(2);
        QObject::connect(&menu, &QTimer::timeout, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup || !popup->isVisible())
                return;
            menu.stop();
            for (QAction* action : popup->actions())
                if (action->text() == "Modify...") {
                    chosen = true;
                    action->trigger();
                }
            popup->close();
        });
        menu.start();
        const QPoint point = center(name);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, tree->viewport()->mapToGlobal(point));
        QApplication::sendEvent(tree->viewport(), &event);
        ASSERT_TRUE(chosen);

        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("; ").toStdString();
        EXPECT_EQ(ConnectionRoot(name), nullptr);
        ASSERT_NE(ConnectionRoot(renamed), nullptr);
        EXPECT_EQ(ConnectionRoot(renamed)->GetName(), renamed);
        EXPECT_EQ(tree->FindRow(ConnectionRoot(renamed))->text(0), QString::fromStdWString(renamed));
        const CConnectionRecord& modified = *ConnectionManager(renamed)->GetConnection();
        EXPECT_EQ(modified.GetProperty(Key::kConnectionName), renamed);
        EXPECT_EQ(modified.GetProperty(Key::kUserName), user.toStdWString());
        EXPECT_EQ(ShownConnection(), renamed);
        ASSERT_NE(ConnectionRoot(L"second"), nullptr);
        const CConnectionRecord& other = *ConnectionManager(L"second")->GetConnection();
        EXPECT_EQ(Values(other), Values(second));

        CConfigurations stored(nullptr);
        stored.LoadConfigurations({});
        std::vector<std::wstring> names;
        stored.GetConfigNames(names);
        EXPECT_EQ(names, std::vector<std::wstring>({renamed, L"second"}));
        ASSERT_NE(stored.FindConfig(renamed), nullptr);
        EXPECT_EQ(Values(*stored.FindConfig(renamed)), Values(modified));
        ASSERT_NE(stored.FindConfig(L"second"), nullptr);
        EXPECT_EQ(Values(*stored.FindConfig(L"second")), Values(second));
        name = renamed;
    }
}

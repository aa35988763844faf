#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Properties/PVPropertyManager.h"
#include "Host/Preferences.h"
#include "Host/PropertyGrid.h"
#include "SDK/Application.h"
#include "tests/core/questions/DialogDriver.h"
#include "tests/properties/manager/GridRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Each test runs in a process of its own, inside the stand-in host, on preferences that start at their defaults.

namespace {

CPreferenceManager& Preferences()
{
    return dynamic_cast<CPreferenceManager&>(*HostApplication().GetPreferenceManager());
}

CPropertySet& ShownSet()
{
    return *dynamic_cast<CPropertySet*>(Grid().GetActivePropertySet());
}

CPreferenceVariable& Row(const std::wstring& key)
{
    for (const CPropertySet::SRow& row : ShownSet().Rows())
        if (row.variable->GetKey() == key)
            return *row.variable;
    throw std::runtime_error("no row " + QString::fromStdWString(key).toStdString());
}

CConnectionRecord Connection(const std::wstring& type)
{
    CConnectionRecord record;
    const std::pair<std::wstring, std::wstring> values[] = {
        {Key::kConnectionName, L"Live site"},  {Key::kConnectionType, type},     {Key::kHostName, L"example.org"},
        {Key::kUserName, L"deploy"},           {Key::kPassword, L"s3cret"},      {Key::kPortNumber, L"2121"},
        {Key::kRemoteFolder, L"/www"},         {Key::kLocalFolder, L"/srv/www"}, {Key::kTransferType, L"Binary"},
        {Key::kFtpType, L"TLS explicit mode"}, {Key::kPrivateKey, L"/keys/id"},  {Key::kPassiveMode, L"TRUE"},
    };
    for (const auto& [key, value] : values)
        record.SetProperty(key, value);
    return record;
}

class PropertyManager : public testing::Test {
protected:
    void SetUp() override
    {
        Grid().show();
        m_manager.RegisterPreferences();
    }

    CPVPropertyManager m_manager;
};

} // namespace

TEST_F(PropertyManager, TheConnectionSetHasItsRowsInOrderWithTheirEditors)
{
    const struct {
        const wchar_t* key;
        const char* label;
        EEditorKind kind;
        bool readOnly;
    } rows[] = {
        {L"ftp:con_type", "Connection Type", EEditorKind::Text, true},
        {L"ftp:con_name", "Connection Name", EEditorKind::Text, true},
        {L"ftp:host", "*Host Name", EEditorKind::Text, false},
        {L"ftp:port", "*Port Number", EEditorKind::Numeric, false},
        {L"ftp:user", "*User Name", EEditorKind::Text, false},
        {L"ftp:password", "Password", EEditorKind::Password, false},
        {L"ftp:remote_folder", "Remote Folder", EEditorKind::Text, false},
        {L"ftp:local_folder", "Local Folder", EEditorKind::FolderChooser, false},
        {L"ftp:transfer_type", "Transfer Type", EEditorKind::List, false},
        {L"ftp:passive_mode", "Passive Mode", EEditorKind::CheckBox, false},
        {L"ftp:key", "Private Key File", EEditorKind::FileChooser, false},
        {L"ftp:ftp_type", "Transfer Type", EEditorKind::List, false},
    };
    CConnectionRecord record = Connection(L"FTP");
    m_manager.FillConnectionSet(nullptr, &record);
    ASSERT_EQ(ShownSet().Name(), "FTP Connection");
    const std::vector<CPropertySet::SRow>& shown = ShownSet().Rows();
    ASSERT_EQ(shown.size(), std::size(rows));
    for (size_t index = 0; index < shown.size(); ++index) {
        SCOPED_TRACE(rows[index].label);
        CPreferenceVariable& variable = *shown[index].variable;
        EXPECT_EQ(variable.GetKey(), rows[index].key);
        EXPECT_EQ(variable.Label(), rows[index].label);
        EXPECT_EQ(shown[index].group, "General");
        EXPECT_EQ(variable.Kind(), rows[index].kind);
        EXPECT_EQ(variable.IsReadOnly(), rows[index].readOnly);
    }
    EXPECT_TRUE(Row(L"ftp:password").IsPassword());
    EXPECT_EQ(Row(L"ftp:ftp_type").Choices(),
              QStringList({"Standard", "SSL explicit mode", "TLS explicit mode", "SSL implicit mode"}));
}

TEST_F(PropertyManager, EachConnectionTypeOffersItsOwnRows)
{
    const struct {
        const wchar_t* type;
        const wchar_t* passive;
        bool checked;
        bool isFtp;
    } cases[] = {
        {L"FTP", L"TRUE", true, true},
        {L"FTP", L"FALSE", false, true},
        {L"SFTP", L"TRUE", false, false},
        {L"FTPS", L"TRUE", true, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.type << " " << row.passive);
        CConnectionRecord record = Connection(row.type);
        record.SetProperty(Key::kPassiveMode, row.passive);
        m_manager.FillConnectionSet(nullptr, &record);

        auto* passive = qobject_cast<QCheckBox*>(Grid().EditorOf(L"ftp:passive_mode"));
        ASSERT_NE(passive, nullptr);
        EXPECT_EQ(passive->isChecked(), row.checked);
        for (const wchar_t* ftpOnly : {L"ftp:passive_mode", L"ftp:transfer_type", L"ftp:ftp_type"}) {
            EXPECT_EQ(Row(ftpOnly).IsAvailable(), row.isFtp);
            EXPECT_EQ(Grid().EditorOf(ftpOnly)->isEnabled(), row.isFtp);
        }
        EXPECT_EQ(Row(L"ftp:key").IsAvailable(), !row.isFtp);
        EXPECT_EQ(Row(L"ftp:transfer_type").Choices(),
                  row.isFtp ? QStringList({"Auto", "Binary", "ASCII"}) : QStringList());
    }
}

TEST_F(PropertyManager, AConnectionsValuesAreShownAndThePasswordMasked)
{
    CConnectionRecord record = Connection(L"SFTP");
    m_manager.FillConnectionSet(nullptr, &record);
    const struct {
        const wchar_t* key;
        const char* shown;
    } values[] = {
        {L"ftp:con_name", "Live site"},    {L"ftp:con_type", "SFTP"}, {L"ftp:host", "example.org"},
        {L"ftp:user", "deploy"},           {L"ftp:port", "2121"},     {L"ftp:remote_folder", "/www"},
        {L"ftp:local_folder", "/srv/www"}, {L"ftp:key", "/keys/id"},  {L"ftp:password", "s3cret"},
    };
    for (const auto& row : values) {
        SCOPED_TRACE(row.shown);
        QWidget* editor = Grid().EditorOf(row.key);
        ASSERT_NE(editor, nullptr);
        auto* edit =
            qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), row.shown);
        if (std::wstring(row.key) == L"ftp:password") {
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        }
    }
    EXPECT_EQ(Row(L"ftp:ftp_type").GetString(), L"TLS explicit mode");
    EXPECT_EQ(Row(L"ftp:transfer_type").GetString(), L"Binary");
}

TEST_F(PropertyManager, ConnectionValuesFromTheDialogReachTheShownSet)
{
    CConnectionRecord shown = Connection(L"FTP");
    m_manager.FillConnectionSet(nullptr, &shown);
    CConnectionRecord edited = Connection(L"FTP");
    edited.SetProperty(Key::kHostName, L"mirror.example.org");
    edited.SetProperty(Key::kPassiveMode, L"FALSE");
    edited.SetProperty(Key::kPrivateKey, L"/other/key");
    m_manager.SetConnectionValues(&edited);
    EXPECT_EQ(Row(L"ftp:host").GetString(), L"mirror.example.org");
    EXPECT_FALSE(Row(L"ftp:passive_mode").GetBool(0, 0));
    // The key row is left as the fill wrote it.
    EXPECT_EQ(Row(L"ftp:key").GetString(), L"/keys/id");
}

TEST_F(PropertyManager, ThePreferencesStandOnTheirPageWithTheirDefaults)
{
    CPreferencePage* page = nullptr;
    for (CPreferencePage* candidate : Preferences().Pages())
        if (candidate->Path() == "FTP, SFTP/Settings")
            page = candidate;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Caption(0), "Settings:");
    const struct {
        const wchar_t* key;
        const char* label;
        const wchar_t* value;
    } preferences[] = {
        {L"FTPSET:UploadConfirm", "Automatically overwrite files via FTP/SFTP", L"0"},
        {L"FTPSET:AutoUpload", "Automatically upload files from local folder", L"0"},
        {L"FTPSET:OpenFtpFilesOnStart", "Open FTP/SFTP files at startup", L"1"},
        {L"FTPSET:AskForRedownload", "Perform update for files from FTP/SFTP at startup", L"1"},
        {L"FTPSET:AutpExts", "ASCII transfer type in Auto mode:",
         L"*.xml;*.xsl;*.html;*.shtml;*.phtml;*.htm;*.tpl;*.php;*.php5;*.inc;*.module;*.install;*.ctp;*.js;*.css;"
         L"*.txt;*.ini;*.info;*.htaccess;*.engine;"},
    };
    ASSERT_EQ(page->Entries().size(), std::size(preferences));
    for (size_t index = 0; index < std::size(preferences); ++index) {
        CPreferenceVariable& variable = *page->Entries()[index].variable;
        SCOPED_TRACE(preferences[index].label);
        EXPECT_EQ(variable.GetKey(), preferences[index].key);
        EXPECT_EQ(variable.Label(), preferences[index].label);
        EXPECT_EQ(variable.GetString(), preferences[index].value);
    }
    CPreferenceVariable& extensions = *page->Entries().back().variable;
    EXPECT_EQ(extensions.Description(), "ASCII transfer type in Auto mode:");
    EXPECT_TRUE(extensions.DescriptionAbove());
}

TEST_F(PropertyManager, TheQueriesReadThePreferences)
{
    QB::SDK::IPreferenceManager& preferences = *HostApplication().GetPreferenceManager();
    EXPECT_TRUE(m_manager.IsOverwriteConfirm());
    EXPECT_TRUE(m_manager.IsUpdateOnStart());
    EXPECT_TRUE(m_manager.IsOpenFilesOnStart());
    preferences.GetVariable(L"FTPSET:UploadConfirm")->SetBool(true, 0, 0);
    preferences.GetVariable(L"FTPSET:AskForRedownload")->SetBool(false, 0, 0);
    preferences.GetVariable(L"FTPSET:OpenFtpFilesOnStart")->SetBool(false, 0, 0);
    EXPECT_FALSE(m_manager.IsOverwriteConfirm());
    EXPECT_FALSE(m_manager.IsUpdateOnStart());
    EXPECT_FALSE(m_manager.IsOpenFilesOnStart());
}

TEST_F(PropertyManager, AsciiExtensionsAreFoundAnywhereInTheList)
{
    const struct {
        const wchar_t* name;
        bool ascii;
    } cases[] = {
        {L"a.php", true},           {L"a.PHP", false},         {L"Makefile", true},
        {L"a.jpg", false},          {L"a.ph", true},           {L"a.ml", true},
        {L"dir.php/file", true},    {L"/www/.htaccess", true}, {L"C:\\a.b\\c", true},
        {L"archive.tar.gz", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(m_manager.IsAsciiExtension(row.name), row.ascii) << row.name;

    HostApplication().GetPreferenceManager()->GetVariable(L"FTPSET:AutpExts")->SetString(L"*.gz;", 0, 0);
    EXPECT_TRUE(m_manager.IsAsciiExtension(L"archive.tar.gz"));
    EXPECT_FALSE(m_manager.IsAsciiExtension(L"a.php"));
}

TEST_F(PropertyManager, AMissingLocalFolderIsWarnedAbout)
{
    QTemporaryDir folder;
    QB::SDK::IPreferenceVariable* variable = HostApplication().GetPreferenceManager()->CreateVariable(L"test:folder");
    const struct {
        QString path;
        bool warns;
    } cases[] = {{folder.path(), false}, {folder.path() + "/gone", true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        variable->SetString(row.path.toStdWString(), 0, 0);
        QString title;
        QString text;
        CDialogDriver driver([&](QDialog& dialog) {
            title = dialog.windowTitle();
            auto& box = dynamic_cast<QMessageBox&>(dialog);
            text = box.text();
            QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
        });
        m_manager.CheckLocalFolder(variable);
        EXPECT_EQ(driver.HasShown(), row.warns);
        if (row.warns) {
            EXPECT_EQ(title, "Warning");
            EXPECT_EQ(text, "Default local folder is not exists!");
        }
    }
}

TEST(PropertyManagerLife, NothingIsAskedOfTheHostBeforeRegistrationAndTheSetsGoBackAtTheEnd)
{
    CPropertySet* connectionSet = nullptr;
    {
        CPVPropertyManager manager;
        EXPECT_EQ(Grid().GetActivePropertySet(), nullptr);
        manager.RegisterPreferences();
        CConnectionRecord record = Connection(L"FTP");
        manager.FillConnectionSet(nullptr, &record);
        connectionSet = &ShownSet();
        EXPECT_FALSE(connectionSet->IsReleased());
    }
    EXPECT_TRUE(connectionSet->IsReleased());
    // The host's variables outlive the manager, and a change of theirs no longer reaches it.
    for (const CPropertySet::SRow& row : connectionSet->Rows())
        row.variable->SetString(L"after the end", 0, 0);
}

TEST_F(PropertyManager, AnEditOfAConnectionThatIsNotInTheTreeChangesNothing)
{
    CConnectionRecord record = Connection(L"FTP");
    const CConnectionRecord::CProperties before = record.GetProperties();
    m_manager.FillConnectionSet(nullptr, &record);
    auto* host = qobject_cast<QLineEdit*>(Grid().EditorOf(L"ftp:host"));
    ASSERT_NE(host, nullptr);
    host->setFocus();
    host->selectAll();
    QTest::keyClicks(host, "elsewhere.example");
    QTest::keyClick(host, Qt::Key_Return);
    EXPECT_EQ(Row(L"ftp:host").GetString(), L"elsewhere.example");
    EXPECT_EQ(record.GetProperties(), before);

    // The handler is not left busy: the next fill and edit run as usual.
    m_manager.FillConnectionSet(nullptr, &record);
    EXPECT_EQ(Row(L"ftp:host").GetString(), L"example.org");
}

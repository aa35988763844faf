/*
 * Runs a long random series of saves against a scripted server that cuts, resets or stalls
 * uploads, or while the upload is cancelled, and checks after each one that no damaged copy goes
 * unreported. One seed drives the choice of document, fault and byte position. A map of the
 * expected server contents is carried from save to save, so that a change to any other document
 * shows as well. Each round sets the fault, saves, waits for the host's upload hold to go, and
 * only then compares the server's files.
 */
#include "../common/DocumentServers.h"

#include "Clients/ClientBase.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Host/HostServices.h"
#include "Host/MainFrame.h"
#include "Host/OutputPane.h"
#include "Host/Progress.h"
#include "Lib/Strings.h"
#include "tests/support/ssh/ScriptedSftpServer.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <map>
#include <random>

namespace {

constexpr int kSaves = 110;
// Also the exact number of entries expected in the server's folder after each save; the files are
// page0.txt to page4.txt.
constexpr int kDocuments = 5;
/// Short, so that a save to a server that falls silent fails soon; a Cancel comes well before it.
constexpr int kStallLimitSeconds = 2;

/// What the scripted server does to one save.
enum class EDraw { Clean, Cut, Reset, Stall, StallAfterAll, Cancel };

const char* NameOf(EDraw draw)
{
    // Indexed by the enum's value, so the names must stay in the order of EDraw.
    static const char* const kNames[] = {"clean", "cut", "reset", "stall", "stall after all", "cancel"};
    return kNames[static_cast<int>(draw)];
}

bool HostIsHeld()
{
    // This hold is the test's only sign that an upload is running. The waits after a save work
    // only if it is already in place when the save returns.
    return CHostApplication::Instance()->StopHolds().BlockingReasons().contains("FTP File Upload");
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Some tens of kilobytes in lines, different for each document.
QByteArray Page(int number)
{
    // For a one-digit number each line has 74 bytes: 13 of text, 60 of padded line number and the
    // newline. 600 lines make 44,400 bytes, which leaves plenty of positions for a fault.
    QByteArray page;
    for (int line = 0; line < 600; ++line)
        page +=
            "page " + QByteArray::number(number) + ", line " + QByteArray::number(line).rightJustified(60, '.') + '\n';
    return page;
}

unsigned SeedOfTheRun()
{
    const QByteArray chosen = qgetenv("QB_SAVES_SEED");
    // Text that is not a number gives seed 0, as toUInt does on failure.
    return chosen.isEmpty() ? std::random_device()() : chosen.toUInt();
}

} // namespace

/// The scripted SFTP server behind the calls that the document tests make.
class CScriptedSftpDocuments final : public CDocumentServer {
public:
    explicit CScriptedSftpDocuments(CScriptedSftpServer& server) : m_server(server) {}

    CConnectionRecord Record(const QString& mirror) const override
    {
        CConnectionRecord record;
        record.SetProperty(Key::kConnectionName, Name());
        record.SetProperty(Key::kConnectionType, Value::kSftp);
        record.SetProperty(Key::kFullHostName, L"127.0.0.1");
        record.SetProperty(Key::kHostName, L"127.0.0.1");
        record.SetProperty(Key::kPortNumber, IntToWString(m_server.Port()));
        record.SetProperty(Key::kUserName, L"anyone");
        record.SetProperty(Key::kPassword, ToWString(CScriptedSftpServer::Password()));
        record.SetProperty(Key::kRemoteFolder, L"");
        record.SetProperty(Key::kTransferType, Value::kBinary);
        record.SetProperty(Key::kFtpType, Value::kStandard);
        record.SetProperty(Key::kPassiveMode, Value::kFalse);
        record.SetProperty(Key::kLocalFolder, ToWString(mirror));
        return record;
    }
    std::wstring Name() const override { return L"scripted"; }
    QString DiskPath(const QString& relative) const override { return m_server.Home() + '/' + relative; }
    // Reads and writes go straight to the disk, past the SFTP protocol, so an upload fault that
    // has been set does not touch them.
    QByteArray Read(const QString& relative) const override { return ReadFile(DiskPath(relative)); }
    bool Write(const QString& relative, const QByteArray& data) const override
    {
        QFile file(DiskPath(relative));
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
    }
    size_t EndSessions() override { return 0; }

private:
    CScriptedSftpServer& m_server;
};

/// The scripted FTP or SFTP server, whose uploads fail as each save draws it.
class CSeededSavesTest : public CDocumentServerTest {
protected:
    void SetUp() override
    {
        // The SFTP case leaves out the base SetUp, which would start the real OpenSSH server and
        // put its adapter in m_remote.
        if (GetParam() != EDocumentServer::Sftp) {
            CDocumentServerTest::SetUp();
            return;
        }
        ASSERT_TRUE(m_local.isValid());
        ASSERT_TRUE(m_scripted.Start()) << m_scripted.Error().toStdString();
        m_remote = std::make_unique<CScriptedSftpDocuments>(m_scripted);
    }
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        // Scripted instead of the base's ProFTPD, because the test has to set upload faults on it.
        return std::make_unique<CFtpTestServer>(
            EFtpServer::Scripted, GetParam() == EDocumentServer::Ftps ? Value::kTlsExplicit : Value::kStandard);
    }
    void TearDown() override
    {
        CDocumentServerTest::TearDown();
        // The limit is static and outlives the test, so it is set again here; otherwise later
        // tests in the same process would run with the two seconds.
        CClientBase::SetDefaultStallLimit(60);
    }
    bool SetUploadFault(EUploadFault fault, qint64 bytes)
    {
        // m_server is set only for the FTP kinds; when it is null, the SFTP server takes the
        // fault.
        return m_server ? m_server->SetUploadFault(fault, bytes) : m_scripted.SetUploadFault(fault, bytes);
    }

    CScriptedSftpServer m_scripted;
};

INSTANTIATE_TEST_SUITE_P(Servers, CSeededSavesTest,
                         testing::Values(EDocumentServer::Ftp, EDocumentServer::Ftps, EDocumentServer::Sftp),
                         DocumentServerName);

// After each save, once its upload has ended, the server holds exactly the saved bytes at the document's path, or the
// output pane holds an error line about that path which says that the server's copy is not the saved one; nothing
// else on the server changes.
TEST_P(CSeededSavesTest, EverySaveReachesItsPathWholeOrThePersonIsTold)
{
    const unsigned seed = SeedOfTheRun();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (QB_SAVES_SEED repeats the run)");
    std::mt19937 random(seed);

    // What each file on the server should hold now. It starts as the seeded pages and follows each
    // save's real outcome.
    std::map<QString, QByteArray> onServer;
    for (int number = 0; number < kDocuments; ++number) {
        const QString name = QString("page%1.txt").arg(number);
        onServer[name] = Page(number);
        ASSERT_TRUE(m_remote->Write(name, onServer[name]));
    }
    // Set before the component starts, so that no connection of this test is made under another
    // limit.
    CClientBase::SetDefaultStallLimit(kStallLimitSeconds);
    StartWithTheConnection();
    SetBoolPreference(Preference::kAutoUpload, true);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    std::map<QString, CTextDocument*> documents;
    for (const auto& [name, content] : onServer) {
        documents[name] = OpenRemote(ConnectionRoot(), ToWString(name));
        ASSERT_NE(documents[name], nullptr) << name.toStdString();
    }

    CProgress& progress = CHostApplication::Instance()->MainFrame().Progress();
    COutputPane& pane = CHostApplication::Instance()->MainFrame().OutputPane();
    // Weights in the order of EDraw. They add up to 100 and so read as percentages: of 110 saves,
    // about 44 are clean and 13 are cancelled.
    const std::discrete_distribution<int> draws({40, 14, 14, 12, 8, 12});
    int cancelsDrawn = 0;
    int cancelsClicked = 0;
    for (int save = 0; save < kSaves; ++save) {
        // The order of the draws is part of what a seed repeats: one more draw from the generator,
        // or one fewer, changes every save after it.
        const QString name = QString("page%1.txt").arg(std::uniform_int_distribution<int>(0, kDocuments - 1)(random));
        CTextDocument* document = documents[name];
        // Drawn from a copy, since draws is const and drawing is not a const operation.
        const auto draw = static_cast<EDraw>(std::discrete_distribution<int>(draws)(random));
        const int size = static_cast<int>(ReadFile(document->Path()).size());
        // Keeps the range below valid: it runs from 1 to size - 1 and would be empty for a
        // one-byte file.
        ASSERT_GT(size, 1) << document->Path().toStdString();
        const int at = std::uniform_int_distribution<int>(1, size - 1)(random);
        SCOPED_TRACE("save " + std::to_string(save) + " of " + name.toStdString() + ": " + NameOf(draw) + " at " +
                     std::to_string(at));

        static const std::map<EDraw, EUploadFault> kFaults = {
            {EDraw::Clean, EUploadFault::None},          {EDraw::Cut, EUploadFault::Cut},
            {EDraw::Reset, EUploadFault::Reset},         {EDraw::Stall, EUploadFault::Stall},
            {EDraw::StallAfterAll, EUploadFault::Stall}, {EDraw::Cancel, EUploadFault::Stall}};
        // The size is the one before typing, and the typed text adds five bytes at most ("s109;").
        // So size + 100 lies past the upload's last byte, while a drawn position always falls
        // inside it. A cancel uses a stall as well, which keeps the upload open long enough for
        // the click.
        ASSERT_TRUE(SetUploadFault(kFaults.at(draw), draw == EDraw::StallAfterAll ? size + 100 : at));
        // Marks where this save's output begins, so that a message about an earlier save of the
        // same document does not count.
        const size_t linesBefore = pane.Lines().size();
        TypeAndSave(document, QString("s%1;").arg(save));
        // The expected bytes are taken from the local file as the host wrote it, not put together
        // from the typed text.
        const QByteArray saved = ReadFile(document->Path());
        if (draw == EDraw::Cancel) {
            QPushButton* cancel = progress.CancelButton();
            // As a person does: once the save's upload shows.
            const std::wstring started = L" to /" + ToWString(name) + L"  TIME - ";
            const auto uploadShows = [&] {
                const std::vector<SOutputLine> lines = pane.Lines();
                return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
                                   [&](const SOutputLine& line) {
                                       return line.text.rfind(L"Starting upload of ", 0) == 0 &&
                                              line.text.find(started) != std::wstring::npos;
                                   }) &&
                       !progress.isHidden() && cancel->isEnabled();
            };
            // Either outcome ends the wait, because an upload may be over before its progress is
            // seen. In that case nothing is clicked, and the save is checked like the others.
            ASSERT_TRUE(WaitFor([&] { return !HostIsHeld() || uploadShows(); }));
            ++cancelsDrawn;
            if (HostIsHeld()) {
                QTest::mouseClick(cancel, Qt::LeftButton);
                ++cancelsClicked;
            }
        }
        // The server's copy is settled only once the hold is gone; reading it earlier could catch
        // an upload halfway.
        ASSERT_TRUE(WaitFor([] { return !HostIsHeld(); })) << "the upload did not end";

        const QByteArray stored = m_remote->Read(name);
        // A whole copy passes whatever was drawn. Only a difference calls for an error line, and
        // it must be new, at error level, begin with the failure text and name this path.
        if (stored != saved) {
            const std::wstring path = L"Path: /" + ToWString(name);
            const std::vector<SOutputLine> lines = pane.Lines();
            const bool told = std::any_of(
                lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(), [&](const SOutputLine& line) {
                    return line.level == QB::SDK::LevelError && line.text.rfind(L"Upload failed: ", 0) == 0 &&
                           line.text.find(path) != std::wstring::npos;
                });
            std::string shown;
            for (auto line = lines.begin() + static_cast<std::ptrdiff_t>(linesBefore); line != lines.end(); ++line)
                shown += std::to_string(line->level) + ' ' + ToQString(line->text).toStdString() + '\n';
            EXPECT_TRUE(told) << stored.size() << " of " << saved.size()
                              << " bytes on the server, and nobody was told:\n"
                              << shown;
        }
        // After a reported failure the partial copy becomes the expected content, so later saves
        // of other documents must leave even that unchanged.
        onServer[name] = stored;
        for (const auto& [other, content] : onServer)
            EXPECT_EQ(m_remote->Read(other), content) << other.toStdString() << " changed";
        // Hidden files and folders count too, so a leftover temporary file fails the check.
        EXPECT_EQ(QDir(m_remote->DiskPath("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                  kDocuments);
        // The checks above do not stop the loop by themselves, and a failed assertion inside
        // TypeAndSave leaves only that helper. Stopping here keeps the report to the first bad
        // save.
        if (HasFailure())
            break;
    }
    // A stalled upload waits for the limit, well after its progress shows.
    EXPECT_TRUE(cancelsDrawn == 0 || cancelsClicked > 0) << cancelsClicked << " of " << cancelsDrawn << " clicked";
}

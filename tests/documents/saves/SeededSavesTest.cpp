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

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <map>
#include <random>

namespace {

constexpr int kSaves = 110;
constexpr int kDocuments = 5;
/// Short, so that a save to a server that falls silent fails soon; a Cancel comes well before it.
constexpr int kStallLimitSeconds = 2;

/// What the scripted server does to one save.
enum class EDraw { Clean, Cut, Reset, Stall, StallAfterAll, Cancel };

const char* NameOf(EDraw draw)
{
    static const char* const kNames[] = {"clean", "cut", "reset", "stall", "stall after all", "cancel"};
    return kNames[static_cast<int>(draw)];
}

bool HostIsHeld()
{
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
    QByteArray page;
    for (int line = 0; line < 600; ++line)
        page +=
            "page " + QByteArray::number(number) + ", line " + QByteArray::number(line).rightJustified(60, '.') + '\n';
    return page;
}

unsigned SeedOfTheRun()
{
    const QByteArray chosen = qgetenv("QB_SAVES_SEED");
    return chosen.isEmpty() ? std::random_device()() : chosen.toUInt();
}

} // namespace

/// The scripted FTP server, whose uploads fail as each save draws it.
class CSeededSavesTest : public CDocumentServerTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        return std::make_unique<CFtpTestServer>(
            EFtpServer::Scripted, GetParam() == EDocumentServer::Ftps ? Value::kTlsExplicit : Value::kStandard);
    }
    void TearDown() override
    {
        CDocumentServerTest::TearDown();
        CClientBase::SetDefaultStallLimit(60);
    }
};

INSTANTIATE_TEST_SUITE_P(Servers, CSeededSavesTest, testing::Values(EDocumentServer::Ftp, EDocumentServer::Ftps),
                         DocumentServerName);

// After each save, once its upload has ended, the server holds exactly the saved bytes at the document's path, or the
// output pane holds an error line about that path which says that the server's copy is not the saved one; nothing
// else on the server changes.
TEST_P(CSeededSavesTest, EverySaveReachesItsPathWholeOrThePersonIsTold)
{
    const unsigned seed = SeedOfTheRun();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (QB_SAVES_SEED repeats the run)");
    std::mt19937 random(seed);

    std::map<QString, QByteArray> onServer;
    for (int number = 0; number < kDocuments; ++number) {
        const QString name = QString("page%1.txt").arg(number);
        onServer[name] = Page(number);
        ASSERT_TRUE(m_remote->Write(name, onServer[name]));
    }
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
    const std::discrete_distribution<int> draws({40, 14, 14, 12, 8, 12});
    for (int save = 0; save < kSaves; ++save) {
        const QString name = QString("page%1.txt").arg(std::uniform_int_distribution<int>(0, kDocuments - 1)(random));
        CTextDocument* document = documents[name];
        const auto draw = static_cast<EDraw>(std::discrete_distribution<int>(draws)(random));
        const int size = static_cast<int>(ReadFile(document->Path()).size());
        ASSERT_GT(size, 1) << document->Path().toStdString();
        const int at = std::uniform_int_distribution<int>(1, size - 1)(random);
        SCOPED_TRACE("save " + std::to_string(save) + " of " + name.toStdString() + ": " + NameOf(draw) + " at " +
                     std::to_string(at));

        static const std::map<EDraw, EUploadFault> kFaults = {
            {EDraw::Clean, EUploadFault::None},          {EDraw::Cut, EUploadFault::Cut},
            {EDraw::Reset, EUploadFault::Reset},         {EDraw::Stall, EUploadFault::Stall},
            {EDraw::StallAfterAll, EUploadFault::Stall}, {EDraw::Cancel, EUploadFault::Stall}};
        ASSERT_TRUE(m_server->SetUploadFault(kFaults.at(draw), draw == EDraw::StallAfterAll ? size + 100 : at));
        const size_t linesBefore = pane.Lines().size();
        TypeAndSave(document, QString("s%1;").arg(save));
        const QByteArray saved = ReadFile(document->Path());
        if (draw == EDraw::Cancel) {
            QPushButton* cancel = progress.CancelButton();
            // As a person does: once the save's upload shows, and has stopped where the server fell silent.
            ASSERT_TRUE(WaitFor([&] {
                return !HostIsHeld() ||
                       (m_remote->Read(name) == saved.left(at) && !progress.isHidden() && cancel->isEnabled());
            }));
            if (HostIsHeld())
                QTest::mouseClick(cancel, Qt::LeftButton);
        }
        ASSERT_TRUE(WaitFor([] { return !HostIsHeld(); })) << "the upload did not end";

        const QByteArray stored = m_remote->Read(name);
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
        onServer[name] = stored;
        for (const auto& [other, content] : onServer)
            EXPECT_EQ(m_remote->Read(other), content) << other.toStdString() << " changed";
        EXPECT_EQ(QDir(m_remote->DiskPath("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                  kDocuments);
        if (HasFailure())
            break;
    }
}

/*
 * Gives the tests their client, server and local folder, and lets them read what the host shows.
 * SetUp makes only the client; StartServer must run before Record or Connect, which take the port
 * and the log from the server. The transfer helpers reduce the client's long argument list to a
 * direction and two paths. The logging helpers read the main frame's output pane, so they also see
 * lines written by a worker's operation.
 */
#include "tests/sftp/SftpFixture.h"

#include "Explorer/Common/HostServices.h"
#include "Host/MainFrame.h"
#include "Host/OutputPane.h"
#include "Host/Progress.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

using testing::Contains;

void SftpTest::SetUp()
{
    ASSERT_TRUE(m_local.isValid());
    // The client keeps reporting connection changes to m_owner, which must therefore outlive it.
    m_client = std::make_unique<CSFtpClient>(&m_owner);
}

void SftpTest::TearDown()
{
    // The client goes first, while its server still runs; in the other order it could meet a lost
    // connection during the cleanup.
    m_client.reset();
    m_server.reset();
}

void SftpTest::StartServer(CSshServer::SOptions options)
{
    m_server = std::make_unique<CSshServer>(options);
    // An ASSERT macro returns without a value, so this function has to stay void.
    ASSERT_TRUE(m_server->Start()) << m_server->Error().toStdString();
}

CConnectionRecord SftpTest::Record(const QString& password, const QString& keyFile) const
{
    CConnectionRecord record;
    record.SetProperty(Key::kConnectionType, Value::kSftp);
    record.SetProperty(Key::kHostName, L"127.0.0.1");
    record.SetProperty(Key::kPortNumber, std::to_wstring(m_server->Port()));
    record.SetProperty(Key::kUserName, W(CSshServer::User()));
    record.SetProperty(Key::kPassword, W(password));
    record.SetProperty(Key::kPrivateKey, W(keyFile));
    return record;
}

void SftpTest::Connect()
{
    CConnectionRecord record = Record(CSshServer::Password());
    ASSERT_EQ(m_client->Connect(&record), 1) << DumpLines() << m_server->ServerLog().toStdString();
}

std::vector<CFileData> SftpTest::List(const std::wstring& folder)
{
    CFileDataArray listed;
    // EXPECT is used because the function returns a value. After a failed listing the caller gets
    // whatever entries had arrived.
    EXPECT_EQ(m_client->ListDir(&listed, folder), 1);
    return {listed.begin(), listed.end()};
}

std::vector<std::wstring> SftpTest::NamesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    for (const CFileData& entry : List(folder))
        names.push_back(entry.name);
    return names;
}

// Creates missing parent folders and replaces an existing file. The file is closed on return, so
// its content is written out before the caller uses the path.
QString SftpTest::WriteLocal(const QString& relative, const QByteArray& data) const
{
    QString path = LocalPath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return path;
}

QByteArray SftpTest::ReadLocal(const QString& relative) const
{
    QFile file(LocalPath(relative));
    // The marker keeps a file that cannot be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

int SftpTest::Upload(const QString& local, const std::wstring& remote, int isFolder, int* batch)
{
    // Without a batch from the caller, every call starts with a fresh 0, so no answer carries over
    // from an earlier transfer.
    int fresh = 0;
    return m_client->Transfer(W(local), remote, isFolder, 0, 0, 0, batch ? batch : &fresh, 0);
}

int SftpTest::Download(const QString& local, const std::wstring& remote, int isFolder, int* batch)
{
    int fresh = 0;
    // Differs from Upload only in the fourth argument, the direction: 1 fetches, 0 sends.
    return m_client->Transfer(W(local), remote, isFolder, 1, 0, 0, batch ? batch : &fresh, 0);
}

QByteArray SomeBytes(int size)
{
    // The bytes can start uninitialised because the loop overwrites all of them with values from 0
    // to 255.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

bool WasLogged(const std::wstring& text, int level)
{
    // Searches all lines of the test, so one written by an earlier step matches too.
    for (const SLoggedLine& line : LoggedLines()) {
        if (line.text == text && line.level == level)
            return true;
    }
    return false;
}

namespace {

CMainFrame& Frame()
{
    return *dynamic_cast<CMainFrame*>(&HostMainFrame());
}

} // namespace

std::vector<SLoggedLine> LoggedLines()
{
    // Removes the time only at the end of a line: "Make file success  TIME - 12:34:56" becomes
    // "Make file success".
    static const QRegularExpression time("  TIME - \\d\\d:\\d\\d:\\d\\d$");
    std::vector<SLoggedLine> lines;
    for (const SOutputLine& line : Frame().OutputPane().Lines())
        lines.push_back({W(QString::fromStdWString(line.text).remove(time)), line.level});
    return lines;
}

void SetStopRequested(bool stop)
{
    // Cancel leaves the request standing until Reset, so a test must take it back before its next
    // operation.
    if (stop)
        Frame().Progress().Cancel();
    else
        Frame().Progress().Reset();
}

std::string DumpLines()
{
    std::string text;
    for (const SLoggedLine& line : LoggedLines())
        text += std::to_string(line.level) + ' ' + QString::fromStdWString(line.text).toStdString() + '\n';
    return text;
}

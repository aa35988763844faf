#pragma once

#include "Clients/SFTP/SFtpClient.h"
#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/FileData.h"
#include "tests/support/ssh/SshServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// One line of the host's output pane, without its time of day.
struct SLoggedLine {
    std::wstring text;
    int level;
};

/// The lines that the output pane has received since the test began.
std::vector<SLoggedLine> LoggedLines();
/// Whether a line with the text, without its time, was written at the level.
bool WasLogged(const std::wstring& text, int level);
/// Every line, for the message of a failure.
std::string DumpLines();
/// Asks the host's progress display to stop, or takes that back.
void SetStopRequested(bool stop);

class COwner final : public QB::Explorer::IClientOwner {
public:
    void OnConnectionStateChanged(int connected) override
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_states.push_back(connected);
    }
    std::vector<int> States()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_states;
    }

private:
    std::mutex m_lock;
    std::vector<int> m_states;
};

inline std::wstring W(const QString& text)
{
    return text.toStdWString();
}

/// A client and an OpenSSH server of its own.
class SftpTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void StartServer(CSshServer::SOptions options = {});
    CConnectionRecord Record(const QString& password, const QString& keyFile = {}) const;
    /// Connects to the server's account with its password.
    void Connect();

    /// The entries of a remote folder by their names.
    std::vector<CFileData> List(const std::wstring& folder);
    std::vector<std::wstring> NamesIn(const std::wstring& folder);
    /// A local file below the test's local folder.
    QString LocalPath(const QString& relative) const { return m_local.filePath(relative); }
    QString WriteLocal(const QString& relative, const QByteArray& data) const;
    QByteArray ReadLocal(const QString& relative) const;
    int Upload(const QString& local, const std::wstring& remote, int isFolder = 0, int* batch = nullptr);
    int Download(const QString& local, const std::wstring& remote, int isFolder = 0, int* batch = nullptr);

    std::unique_ptr<CSshServer> m_server;
    COwner m_owner;
    std::unique_ptr<CSFtpClient> m_client;
    QTemporaryDir m_local;
};

/// One that is connected at its start.
class ConnectedSftpTest : public SftpTest {
protected:
    void SetUp() override
    {
        SftpTest::SetUp();
        StartServer();
        Connect();
    }
};

/// Random bytes that no block size divides.
QByteArray SomeBytes(int size);

#pragma once

#include "Clients/FTP/FtpClient.h"
#include "Clients/LogLine.h"
#include "tests/support/ftp/FtpServers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>

#include <mutex>

/// Keeps the states that a client reports.
class CRecordingOwner : public QB::Explorer::IClientOwner {
public:
    void OnConnectionStateChanged(int connected) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_states.push_back(connected);
    }
    std::vector<int> States() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_states;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_states;
};

struct SLogLine {
    std::wstring text;
    int level;
};

/// An FTP client whose log lines a test can read, in the form in which they reach the host.
class CLoggedFtpClient : public CFtpClient {
public:
    using CFtpClient::CFtpClient;

    std::vector<SLogLine> Lines() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    /// The texts of the lines of that level.
    std::vector<std::wstring> Texts(int level) const;
    /// All lines, for a failure message.
    std::string Dump() const;
    void ForgetLines()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    void LogLine(const std::wstring& message, QB::SDK::EMessageLevel level, const std::wstring& path) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back({ComposeLogText(message, level, path), level});
    }

    mutable std::mutex m_mutex;
    std::vector<SLogLine> m_lines;
};

/// A local folder of a test's own.
class CLocalFolder {
public:
    QString Path(const QString& relative) const { return m_folder.filePath(relative); }
    std::wstring WPath(const QString& relative) const { return Path(relative).toStdWString(); }
    std::wstring Write(const QString& relative, const QByteArray& data) const;
    QByteArray Read(const QString& relative) const;
    bool Exists(const QString& relative) const;

private:
    QTemporaryDir m_folder;
};

/// Bytes that tell one file from another.
QByteArray SampleBytes(int size, quint32 seed);

/// The size of the largest temporary file of a download in the folder; -1 when there is none.
qint64 PartFileSize(const QString& folder);

/// The error line of an upload that did not end as done, as the log shows it.
std::wstring NotUploadedLine(const std::wstring& remote);

/// The names in a listing, in its order.
std::vector<std::wstring> NamesOf(const CFileDataArray& entries);

/// Waits until the condition holds, for a minute at most, serving events meanwhile.
bool WaitFor(const std::function<bool()>& condition);

/// Answers each question that comes up meanwhile with the button of that caption, also in a dialog's own event loop.
class CDialogAnswerer {
public:
    explicit CDialogAnswerer(QString caption);
    /// How many dialogs were answered.
    int Answered() const { return m_answered; }

private:
    void AnswerOpenDialog();

    const QString m_caption;
    QTimer m_timer;
    int m_answered = 0;
};

/// A started server and a client of its connection type connected to it, for behaviours that every client shares.
class CClientRig {
public:
    virtual ~CClientRig() = default;

    /// Starts the server and connects; a gtest failure explains what went wrong.
    virtual ::testing::AssertionResult Open() = 0;
    virtual CTestServer& Server() = 0;
    virtual QB::Explorer::IInetClient& Client() = 0;
    /// The texts of the client's lines of that level, without their time of day, oldest first.
    virtual std::vector<std::wstring> Texts(int level) const = 0;
    /// All lines, for a failure message.
    virtual std::string Dump() const = 0;

    CRecordingOwner& Owner() { return m_owner; }
    const CLocalFolder& Local() const { return m_local; }

    bool Upload(const std::wstring& local, const std::wstring& remote);
    bool Download(const std::wstring& remote, const std::wstring& local);
    /// Empty when the listing failed.
    std::vector<std::wstring> List(const std::wstring& folder);

private:
    CRecordingOwner m_owner;
    CLocalFolder m_local;
};

/// An FTP server of the tests and the FTP client.
class CFtpRig final : public CClientRig {
public:
    CFtpRig(EFtpServer kind, std::wstring ftpType, SScriptedFaults faults = {});
    ::testing::AssertionResult Open() override;

    CFtpTestServer& Server() override { return m_server; }
    CLoggedFtpClient& Client() override { return m_client; }
    std::vector<std::wstring> Texts(int level) const override { return m_client.Texts(level); }
    std::string Dump() const override { return m_client.Dump(); }

private:
    CFtpTestServer m_server;
    CLoggedFtpClient m_client{&Owner()};
};

/*
 * Gives the FTP client tests their common ground: local files, sample data, captured log lines,
 * event-serving waits, answers to dialogs and a rig that pairs a server with a client. Open has to
 * come first, because it starts the server before it connects with the server's own record.
 * Upload, Download and List then reduce the client's result codes to a bool or to names, and Dump
 * supplies the log for failure messages.
 */
#include "tests/ftp/client/FtpClientHarness.h"

#include "Lib/Strings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <sstream>

std::vector<std::wstring> CLoggedFtpClient::Texts(int level) const
{
    std::vector<std::wstring> texts;
    // Lines() returns a copy made under the lock, so this loop holds no mutex and a worker may go
    // on logging meanwhile.
    for (const SLogLine& line : Lines()) {
        if (line.level == level)
            texts.push_back(line.text);
    }
    return texts;
}

std::string CLoggedFtpClient::Dump() const
{
    std::ostringstream out;
    for (const SLogLine& line : Lines())
        out << "  [" << line.level << "] " << ToQString(line.text).toStdString() << '\n';
    return out.str();
}

std::wstring CLocalFolder::Write(const QString& relative, const QByteArray& data) const
{
    const QString path = Path(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // The flush brings a late write error to light here. A failure is recorded but does not stop
    // the test, and the path is returned all the same.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush())
        << path.toStdString();
    return path.toStdWString();
}

QByteArray CLocalFolder::Read(const QString& relative) const
{
    QFile file(Path(relative));
    // A missing file and an empty one give the same result; Exists tells them apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool CLocalFolder::Exists(const QString& relative) const
{
    return QFileInfo::exists(Path(relative));
}

QByteArray SampleBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The same size and seed give the same bytes again, so a test can rebuild the expected content
    // instead of keeping it.
    QRandomGenerator random(seed);
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

qint64 PartFileSize(const QString& folder)
{
    qint64 largest = -1;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (entry.fileName().endsWith(".part"))
            largest = std::max(largest, entry.size());
    }
    return largest;
}

std::wstring NotUploadedLine(const std::wstring& remote)
{
    return L"Upload failed: the server's copy may be missing, short or as it was Path: " + remote;
}

std::vector<std::wstring> NamesOf(const CFileDataArray& entries)
{
    std::vector<std::wstring> names;
    for (const CFileData& entry : entries)
        names.push_back(entry.name);
    return names;
}

bool WaitFor(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(60000);
    // The condition is tested before the deadline, so it gets one more look after the last pause.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

CDialogAnswerer::CDialogAnswerer(QString caption) : m_caption(std::move(caption))
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { AnswerOpenDialog(); });
    m_timer.start(20);
}

void CDialogAnswerer::AnswerOpenDialog()
{
    auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog)
        return;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == m_caption && button->isVisible()) {
            // Counted before the click, whose handlers run at once and may destroy the dialog;
            // nothing of it is touched afterwards.
            ++m_answered;
            button->click();
            return;
        }
    }
}

CFtpRig::CFtpRig(EFtpServer kind, std::wstring ftpType, SScriptedFaults faults)
    : m_server(kind, std::move(ftpType), std::move(faults))
{
}

::testing::AssertionResult CFtpRig::Open()
{
    if (!m_server.Start())
        return ::testing::AssertionFailure() << m_server.Name().toStdString() << ": " << m_server.Error().toStdString();
    CConnectionRecord record = m_server.Record();
    if (m_client.Connect(&record) != 1)
        return ::testing::AssertionFailure() << "no connection to " << m_server.Name().toStdString() << "\n"
                                             << m_client.Dump() << m_server.ServerLog().toStdString();
    return ::testing::AssertionSuccess();
}

bool CClientRig::Upload(const std::wstring& local, const std::wstring& remote)
{
    int batchAnswer = 0;
    return Client().Transfer(local, remote, 0, 0, 0, 0, &batchAnswer, 0) == 1;
}

bool CClientRig::Download(const std::wstring& remote, const std::wstring& local)
{
    int batchAnswer = 0;
    // The local path stays first in both directions; the fourth argument, 1 here and 0 in Upload,
    // turns the transfer round.
    return Client().Transfer(local, remote, 0, 1, 0, 0, &batchAnswer, 0) == 1;
}

std::vector<std::wstring> CClientRig::List(const std::wstring& folder)
{
    CFileDataArray entries;
    if (Client().ListDir(&entries, folder) != 1)
        return {};
    return NamesOf(entries);
}

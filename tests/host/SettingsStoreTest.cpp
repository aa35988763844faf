/*
 * Checks that what one CSettingsStore writes is there for a second one opened on the same folder,
 * which plays the next run of the program. The first store lives in an inner scope in these tests,
 * so it is destroyed before the second is constructed. Ordinary strings and open files must come
 * back from disk. Protected strings must come back only through a keyring and must not appear
 * below the folder; CPrivateKeyring supplies a real secret service for that case, and the callback
 * given to the store is counted to see how often it reports.
 */
#include "Host/SettingsStore.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

/// Every byte below the folder, to look for a secret in.
QByteArray AllBytesBelow(const QString& folder)
{
    QByteArray bytes;
    // Hidden files and subfolders are included, so a secret in a dot file or a nested folder is
    // found as well.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

} // namespace

TEST(SettingsStore, AnySectionAndNameRoundTripsThroughTheFile)
{
    QTemporaryDir folder;
    // The pairs cover both kinds of slash, an empty name, an empty section, text beyond ASCII, and
    // the same name in a section and in its parent.
    const std::pair<std::wstring, std::wstring> keys[] = {
        {L"Connections\\web", L"Host Name"}, {L"Connections\\web", L""},     {L"a/b", L"x\\y"}, {L"", L"empty section"},
        {L"Ünïcode 日本", L"😀 name"},        {L"Connections", L"Host Name"},
    };
    {
        CSettingsStore store(folder.path(), {}, {});
        int number = 0;
        // The running number gives each pair its own value, so two keys that fell together would
        // show. The backslash, quotes and line break in the value must survive the file format
        // too.
        for (const auto& [section, name] : keys)
            store.WriteString(section, name, L"value " + std::to_wstring(++number) + L" \\ \"quoted\"\n");
    }
    CSettingsStore reread(folder.path(), {}, {});
    int number = 0;
    // The same order with a restarted counter: the third pair, a/b with x\y, must give back "value
    // 3".
    for (const auto& [section, name] : keys) {
        SCOPED_TRACE((QString::fromStdWString(section) + " / " + QString::fromStdWString(name)).toStdString());
        EXPECT_EQ(reread.ReadString(section, name), L"value " + std::to_wstring(++number) + L" \\ \"quoted\"\n");
    }
    // A value that was never written reads as an empty string, whether the name or the whole
    // section is unknown.
    EXPECT_EQ(reread.ReadString(L"Connections\\web", L"Port Number"), L"");
    EXPECT_EQ(reread.ReadString(L"Connections\\other", L"Host Name"), L"");
}

TEST(SettingsStore, ProtectedStringsStayInMemoryWithoutAKeyringAndSaySoOnce)
{
    QTemporaryDir folder;
    int notes = 0;
    {
        CSettingsStore store(folder.path(), {}, [&] { ++notes; });
        store.WriteString(L"Connections\\web", L"User Name", L"anna");
        store.WriteSecureString(L"Connections\\web", L"Password", L"s3cr3t-pass");
        store.WriteSecureString(L"Connections\\ftp", L"Password", L"0ther-s3cr3t");
        EXPECT_EQ(store.ReadSecureString(L"Connections\\web", L"Password"), L"s3cr3t-pass");
        EXPECT_EQ(store.ReadSecureString(L"Connections\\ftp", L"Password"), L"0ther-s3cr3t");
        // A protected string must not be reachable through the ordinary read.
        EXPECT_EQ(store.ReadString(L"Connections\\web", L"Password"), L"");
        // The pairs are told apart however the texts could be cut.
        store.WriteSecureString(L"a\\b", L"c", L"one");
        // Joined by a backslash, this pair and the one before both give a\b\c; a store keyed on
        // the joined text would return "two" for both reads.
        store.WriteSecureString(L"a", L"b\\c", L"two");
        EXPECT_EQ(store.ReadSecureString(L"a\\b", L"c"), L"one");
        EXPECT_EQ(store.ReadSecureString(L"a", L"b\\c"), L"two");
    }
    // Four protected writes went before, yet the callback ran once.
    EXPECT_EQ(notes, 1);
    const QByteArray written = AllBytesBelow(folder.path());
    // Finding the ordinary string shows that the store has written and that the search sees it;
    // otherwise the next check would also pass on an empty folder.
    EXPECT_TRUE(written.contains("anna"));
    EXPECT_FALSE(written.contains("s3cr3t"));
    CSettingsStore nextRun(folder.path(), {}, {});
    EXPECT_EQ(nextRun.ReadSecureString(L"Connections\\web", L"Password"), L"");
}

TEST(SettingsStore, TheOpenFilesOfARunComeBackInTheNext)
{
    QTemporaryDir folder;
    {
        CSettingsStore store(folder.path(), {}, {});
        EXPECT_TRUE(store.GetOpenFiles().empty());
        store.SetOpenFiles({{L"/site/a b.html", L"web/site/a b.html", 12, false}, {L"/local/c.txt", L"", 0, true}});
    }
    CSettingsStore nextRun(folder.path(), {}, {});
    const std::vector<QB::SDK::OpenFileRecord> files = nextRun.GetOpenFiles();
    // Fatal, because the lines below index both records.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].localPath, L"/site/a b.html");
    EXPECT_EQ(files[0].link, L"web/site/a b.html");
    EXPECT_EQ(files[0].cursorPosition, 12);
    EXPECT_FALSE(files[0].isActive);
    EXPECT_EQ(files[1].localPath, L"/local/c.txt");
    EXPECT_TRUE(files[1].isActive);
}

namespace {

/// A session bus and a keyring of the test's own, which end with it.
class CPrivateKeyring {
public:
    CPrivateKeyring()
    {
        m_bus.setProgram("dbus-daemon");
        // Without forking, the bus stays the child that the destructor kills; its address comes on
        // standard output, where it is read below.
        m_bus.setArguments({"--session", "--nofork", "--print-address=1"});
        m_bus.start();
        if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead()) {
            ADD_FAILURE() << "bus " << m_bus.errorString().toStdString() << m_bus.readAllStandardError().toStdString();
            return;
        }
        const QByteArray address = m_bus.readLine().trimmed();
        // Nothing in this process has used a session bus yet, so the keyring library connects to this one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        m_keyring.setProgram("gnome-keyring-daemon");
        m_keyring.setArguments({"--foreground", "--unlock", "--components=secrets"});
        m_keyring.start();
        if (!m_keyring.waitForStarted()) {
            ADD_FAILURE() << "keyring " << m_keyring.errorString().toStdString();
            return;
        }
        // Without an event loop, QProcess hands the password over only when asked to wait for it.
        m_keyring.write("test-password\n");
        m_keyring.waitForBytesWritten();
        // Closing the channel gives the daemon the end of its input, where --unlock reads the
        // password.
        m_keyring.closeWriteChannel();
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLatin1(address), "keyring-probe");
        const QDeadlineTimer deadline(30000);
        // A started daemon has not necessarily claimed its name on the bus yet, so the name is
        // polled until it appears, the bus is lost or 30 seconds pass.
        while (!deadline.hasExpired() && bus.isConnected()) {
            if (bus.interface()->isServiceRegistered("org.freedesktop.secrets")) {
                m_ready = true;
                break;
            }
            QThread::msleep(20);
        }
        QDBusConnection::disconnectFromBus("keyring-probe");
        if (!m_ready)
            ADD_FAILURE() << address.toStdString() << " " << m_keyring.readAllStandardError().toStdString()
                          << m_keyring.readAllStandardOutput().toStdString() << " "
                          << bus.lastError().message().toStdString();
    }
    ~CPrivateKeyring()
    {
        // The keyring ends before the bus it is connected to.
        for (QProcess* process : {&m_keyring, &m_bus}) {
            process->kill();
            process->waitForFinished();
        }
    }

    bool IsReady() const { return m_ready; }

private:
    QProcess m_bus;
    QProcess m_keyring;
    bool m_ready = false;
};

} // namespace

TEST(SettingsStore, ProtectedStringsGoToTheKeyringAndComeBackInTheNextRun)
{
    // Declared first, so that it is destroyed last, after both stores.
    CPrivateKeyring keyring;
    ASSERT_TRUE(keyring.IsReady());
    QTemporaryDir folder;
    int notes = 0;
    {
        CSettingsStore store(folder.path(), "Quillbrook test", [&] { ++notes; });
        ASSERT_TRUE(store.UsesKeyring());
        store.WriteSecureString(L"Connections\\web", L"Password", L"k3yring-pass");
        // Asked again after the write, to see that the store has not fallen back to memory.
        EXPECT_TRUE(store.UsesKeyring());
    }
    CSettingsStore nextRun(folder.path(), "Quillbrook test", [&] { ++notes; });
    EXPECT_EQ(nextRun.ReadSecureString(L"Connections\\web", L"Password"), L"k3yring-pass");
    EXPECT_EQ(notes, 0);
    EXPECT_FALSE(AllBytesBelow(folder.path()).contains("k3yring"));
}

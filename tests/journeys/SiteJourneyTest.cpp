#include "JourneyFixture.h"

#include "Lib/Strings.h"
#include "tests/support/ftp/FtpServers.h"
#include "tests/support/main/TestFiles.h"
#include "tests/support/ssh/SshServer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kServers = "FTP/SFTP Servers";

/// A small site with what trips transfers up: a dot file, an empty folder, nesting, and names with blanks, "#", "%"
/// and letters beyond ASCII; one file holds every byte value.
QMap<QString, QByteArray> MakeSite(const QString& folder)
{
    QByteArray everyByte;
    for (int value = 0; value < 256; ++value)
        everyByte.append(static_cast<char>(value));
    const QMap<QString, QByteArray> files = {
        {"index.html", "<h1>home</h1>\r\n"},
        {".htaccess", "Options -Indexes\n"},
        {"a b/c#d.txt", "hash"},
        {"100%.txt", "percent"},
        {QString::fromUtf8("\xc3\xa9\xe6\x97\xa5\xe6\x9c\xac\xf0\x9f\x98\x80/deep/data.bin"), everyByte.repeated(40)},
        {"css/style.css", "body { margin: 0 }\n"},
    };
    for (auto it = files.begin(); it != files.end(); ++it)
        EXPECT_TRUE(WriteFile(folder + '/' + it.key(), it.value())) << it.key().toStdString();
    QDir().mkpath(folder + "/empty");
    return files;
}

/// Answers the questions of a copy: folders are merged, a file is overwritten unless its name holds the one to skip.
CDialogAnswerer::CAnswer MergeAndOverwriteBut(const QString& skipped)
{
    return [skipped](QDialog& dialog) {
        const QString text = DialogText(dialog);
        if (text.contains("exists"))
            ClickButton(dialog, "Merge Folders");
        else if (text.contains("Overwrite:"))
            ClickButton(dialog, !skipped.isEmpty() && text.contains(skipped) ? "Skip" : "Overwrite");
        else
            ADD_FAILURE() << "Unexpected question " << dialog.windowTitle().toStdString() << ": " << text.toStdString();
    };
}

/// Each copy below meets two questions: the folder that exists, then one file in it. A file that is skipped leaves the
/// disk as it was, so only the second answer tells that the copy has got that far.
bool BothAnswered(const CDialogAnswerer& answers)
{
    return answers.Seen().size() >= 2 && !QApplication::activeModalWidget();
}

} // namespace

// A person uploads a site from the disk to an FTP server, copies it on to an SFTP server, and downloads it back,
// meeting a folder that exists, a file to overwrite and one to keep on the way; every byte arrives.
TEST_F(CJourneyTest, ASiteGoesUpToFtpOnToSftpAndBackByteForByte)
{
    CFtpTestServer ftp(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(ftp.Start()) << ftp.Error().toStdString();
    CSshServer sftp;
    ASSERT_TRUE(sftp.Start()) << sftp.Error().toStdString();

    const QString work = m_scratch.filePath("work");
    const QMap<QString, QByteArray> site = MakeSite(work + "/site");
    ASSERT_FALSE(HasFailure());
    // What is there already: a page to overwrite on FTP, a style to keep on SFTP, a stale page on the disk.
    ASSERT_TRUE(ftp.Write("site/index.html", "old home"));
    sftp.Write("site/css/style.css", "keep me");
    sftp.HandOver("site");
    ASSERT_TRUE(WriteFile(work + "/back/site/index.html", "stale"));

    RunHost([&] {
        SConnectionForm form;
        form.label = "Ftp";
        form.port = ftp.Port();
        form.user = ToQString(ftp.User());
        form.password = ToQString(ftp.Password());
        form.remoteFolder = ToQString(ftp.RemoteRoot());
        form.localFolder = m_scratch.filePath("ftp-mirror");
        ASSERT_NE(CreateConnection(form), nullptr);
        form = {};
        form.sftp = true;
        form.label = "Sftp";
        form.port = sftp.Port();
        form.user = CSshServer::User();
        form.password = CSshServer::Password();
        form.localFolder = m_scratch.filePath("sftp-mirror");
        ASSERT_NE(CreateConnection(form), nullptr);
        QTreeWidget* tree = Tree();

        // Up from the table of the local disk.
        Click(tree, {"Local"});
        ClickTool("Table View");
        ShowInTable(QStringList{"/"} + work.split('/', Qt::SkipEmptyParts));
        QTreeWidget* table = Table();
        ASSERT_TRUE(ServeUntil([&] { return Row(table, {"site"}) != nullptr; }));
        Click(table, {"site"});
        Key(table, Qt::Key_C, Qt::ControlModifier);
        ClickTool("Table View");
        {
            CDialogAnswerer answers(MergeAndOverwriteBut({}));
            Click(tree, {kServers, "Ftp"});
            Key(tree, Qt::Key_V, Qt::ControlModifier);
            EXPECT_TRUE(ServeUntil([&] {
                return BothAnswered(answers) && Snapshot(ftp.DiskPath("site")) == Snapshot(work + "/site");
            })) << answers.Seen().join(", ").toStdString();
            EXPECT_EQ(answers.Seen().join(", "), "Copy Directory, Quillbrook Explorer");
        }

        // On from the FTP server to the SFTP server, keeping the style that is there.
        {
            CDialogAnswerer answers(MergeAndOverwriteBut("style.css"));
            ASSERT_NE(ExpandTo(tree, {kServers, "Ftp", "site"}), nullptr);
            Click(tree, {kServers, "Ftp", "site"});
            Key(tree, Qt::Key_C, Qt::ControlModifier);
            Click(tree, {kServers, "Sftp"});
            Key(tree, Qt::Key_V, Qt::ControlModifier);
            QMap<QString, QByteArray> expected = Snapshot(work + "/site");
            expected["css/style.css"] = "keep me";
            EXPECT_TRUE(ServeUntil([&] { return BothAnswered(answers) && Snapshot(sftp.PathOf("site")) == expected; }))
                << answers.Seen().join(", ").toStdString();
            EXPECT_EQ(answers.Seen().size(), 2);
        }

        // Back down into the table's folder on the disk, over the stale page.
        {
            CDialogAnswerer answers(MergeAndOverwriteBut({}));
            ASSERT_NE(ExpandTo(tree, {kServers, "Sftp", "site"}), nullptr);
            Click(tree, {kServers, "Sftp", "site"});
            Key(tree, Qt::Key_C, Qt::ControlModifier);
            Click(tree, {"Local"});
            ClickTool("Table View");
            ShowInTable(QStringList{"/"} + (work + "/back").split('/', Qt::SkipEmptyParts));
            ASSERT_TRUE(ServeUntil([&] { return Row(table, {"site"}) != nullptr; }));
            // A click below the rows leaves none selected, so that the paste goes into the shown folder.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(5, table->viewport()->height() - 5));
            ASSERT_TRUE(table->selectedItems().isEmpty());
            Key(table, Qt::Key_V, Qt::ControlModifier);
            QMap<QString, QByteArray> expected = Snapshot(work + "/site");
            expected["css/style.css"] = "keep me";
            EXPECT_TRUE(ServeUntil([&] { return BothAnswered(answers) && Snapshot(work + "/back/site") == expected; }))
                << answers.Seen().join(", ").toStdString() << ": "
                << QStringList(Snapshot(work + "/back/site").keys()).join(", ").toStdString();
            EXPECT_EQ(answers.Seen().size(), 2);
        }
        EXPECT_EQ(Snapshot(work + "/site").size(), site.size() + 5);
        Quit();
    });
}

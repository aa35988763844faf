#include "tests/local/tree/TreeFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <functional>
#include <string>

namespace {

using LocalFileManagerNames = CTreeFixture;

/// Names that a shell would take apart or run: blanks, quotes, separators, substitutions and pipes.
const QString kFolders[] = {
    "a b; $(touch pwned)",
    "it's `touch pwned` & \"q\" | touch pwned #",
};
const QString kFile = "c d; $(touch pwned) 'e' > f.txt";

} // namespace

TEST_F(LocalFileManagerNames, AFolderOrFileNamedLikeAShellCommandReachesTheFileManagerAsOneArgument)
{
    // The file manager of this test writes down the arguments that it was given, one a line, and only then shows the
    // list under its final name.
    const QString bin = QPath("../bin");
    Write("../bin/xdg-open",
          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
    QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", (bin + ":" + path).toLocal8Bit());
    // A command that a shell ran would write in the folder that the program was started in.
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir().mkpath(QPath("../started")));
    ASSERT_TRUE(QDir::setCurrent(QPath("../started")));
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(started);
        qputenv("PATH", path);
    });

    const auto shown = [&](const std::function<void()>& show) {
        QFile::remove(bin + "/xdg-open.args");
        show();
        QDeadlineTimer deadline(30000);
        while (!QFileInfo::exists(bin + "/xdg-open.args") && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QFile args(bin + "/xdg-open.args");
        return args.open(QIODevice::ReadOnly) ? args.readAll().toStdString() : std::string("(not started)");
    };
    for (const QString& folder : kFolders) {
        Write(folder + "/" + kFile, "x");
        ASSERT_TRUE(QDir().mkpath(QPath(folder + "/" + kFile + " folder")));
    }
    for (const QString& folder : kFolders) {
        SCOPED_TRACE(folder.toStdString());
        // A file shows the folder that holds it; so does a folder that is opened.
        EXPECT_EQ(shown([&] { ShowInSystemExplorer(Path(folder + "/" + kFile)); }),
                  (QPath(folder) + "\n").toStdString());
        EXPECT_EQ(shown([&] { Node(folder + "/" + kFile + " folder")->Open(); }), (QPath(folder) + "\n").toStdString());
    }
    QStringList ran;
    QDirIterator entries(QPath(".."), {"pwned"}, QDir::AllEntries | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext())
        ran << entries.next();
    EXPECT_TRUE(ran.isEmpty()) << ran.join(", ").toStdString();
    EXPECT_TRUE(m_hub.openedFiles.empty());
}

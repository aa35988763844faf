#include "Host/HostApplication.h"
#include "tests/support/main/PrivateHome.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// Qt's offscreen platform never frees its screen. Its stacks are cut short, as Qt is built without frame pointers, so
// they are known by the few frames that they keep; a leak of ours keeps its own frames and is still reported.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime asks for this name
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:QObject::QObject\n";
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime asks for this name
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// Every test program runs inside the stand-in host, without a display and with a home folder, settings and keyring of
// its own, so that nothing reaches the person's own files: protected strings stay in memory.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Everything that the tests, their servers and the explorer put in the temporary folder goes below one of the
    // program's own, which goes with it: also the folders of objects that outlive main, and the explorer's own. Its
    // name is short, as the paths of the tests' files are shown whole in questions only up to a length.
    QTemporaryDir temporary(QDir::tempPath() + "/q-XXXXXX");
    // The SSH server of the tests runs as another user, which reaches its own folder below this one.
    QFile::setPermissions(temporary.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    QTemporaryDir home;
    UsePrivateHome(home, ERuntimeFolder::Private);

    testing::InitGoogleTest(&argc, argv);
    SHostOptions options;
    options.settingsFolder = home.path() + "/settings";
    options.useKeyring = false;
    options.showMainWindow = false;
    CHostApplication host(argc, argv, options);
    return RUN_ALL_TESTS();
}

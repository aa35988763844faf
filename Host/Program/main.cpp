#include "Host/ComponentHost.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"

#include "SDK/Exception.h"
#include "SDK/OutputPane.h"

#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

namespace {

constexpr char kPluginFile[] = "libqb_explorer.so";

/// The options before the application exists, since they decide how it is made.
SHostOptions ReadOptions(int argc, char** argv)
{
    SHostOptions options;
    for (int index = 1; index + 1 < argc; ++index) {
        if (QByteArray(argv[index]) == "--settings")
            options.settingsFolder = QString::fromLocal8Bit(argv[index + 1]);
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    CHostApplication host(argc, argv, ReadOptions(argc, argv));

    QCommandLineParser parser;
    parser.setApplicationDescription("Quillbrook: an editor with an explorer of the local disk and of FTP and SFTP "
                                     "servers.");
    parser.addHelpOption();
    parser.addOption({"settings", "Keeps all of the host's state in <folder>.", "folder"});
    parser.addOption({"plugin", "Loads the plug-in from <path> (also: QB_PLUGIN).", "path"});
    parser.addPositionalArgument("files", "Files to open.", "[file...]");
    parser.process(host);

    QString plugin = parser.value("plugin");
    if (plugin.isEmpty())
        plugin = qEnvironmentVariable("QB_PLUGIN");
    if (plugin.isEmpty())
        plugin = QDir(QCoreApplication::applicationDirPath()).filePath(kPluginFile);

    CComponentHost components(host);
    QString error;
    if (auto component = CComponentHost::LoadPlugin(plugin, error)) {
        components.Add(std::move(component));
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        host.MainFrame().GetOutputPane()->AddMessage(error.toStdWString(), QB::SDK::LevelError);
    }
    components.Start();
    for (const QString& file : parser.positionalArguments()) {
        try {
            host.Documents().OpenDocument(QFileInfo(file).absoluteFilePath().toStdWString(), 0, 1);
        } catch (const QB::Base::CException& failure) {
            host.MainFrame().GetOutputPane()->AddMessage(failure.GetMessage(), QB::SDK::LevelError);
        }
    }
    return host.exec();
}

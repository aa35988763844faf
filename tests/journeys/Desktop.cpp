#include "Desktop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

CChild::CChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.start(program, arguments);
}

CChild::~CChild()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QString RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                      << tool.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

CDesktop::CDesktop(const QString& folder) : m_folder(folder), m_environment(QProcessEnvironment::systemEnvironment()) {}

CDesktop::~CDesktop()
{
    // The window manager goes first, so that it does not outlive its display complaining.
    m_manager.reset();
    m_display.reset();
}

bool CDesktop::Start()
{
    // The X server names the display that it found free on its standard output.
    m_display = std::make_unique<CChild>(
        "Xvfb", QStringList{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"}, m_environment);
    if (!(*m_display)->waitForReadyRead(30000)) {
        ADD_FAILURE() << "Xvfb did not start: " << (*m_display)->readAllStandardError().toStdString();
        return false;
    }
    const QString number = QString::fromLatin1((*m_display)->readLine()).trimmed();
    if (number.isEmpty()) {
        ADD_FAILURE() << "Xvfb named no display";
        return false;
    }
    m_environment.insert("DISPLAY", ':' + number);
    m_environment.remove("QT_QPA_PLATFORM");
    // Mesa's driver, which Qt loads for OpenGL, leaks as it is unloaded at the end; the program draws no OpenGL.
    m_environment.insert("QT_XCB_GL_INTEGRATION", "none");
    m_environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QDir(m_folder).filePath("no-bus"));
    m_manager = std::make_unique<CChild>("openbox", QStringList{"--sm-disable"}, m_environment);
    return true;
}

QString CDesktop::ProgramPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath("quillbrook");
}

QString CDesktop::WaitForWindow(const QString& name)
{
    return RunTool("xdotool", {"search", "--sync", "--onlyvisible", "--name", name}, m_environment).section('\n', 0, 0);
}

void CDesktop::PressKeys(const QString& window, const QString& keys)
{
    RunTool("xdotool", {"windowactivate", "--sync", window, "key", "--clearmodifiers", keys}, m_environment);
}

void CDesktop::Click(const QString& window, int x, int y)
{
    RunTool("xdotool",
            {"windowactivate", "--sync", window, "mousemove", "--window", window, QString::number(x),
             QString::number(y), "click", "1"},
            m_environment);
}

void CDesktop::Type(const QString& window, const QString& text)
{
    RunTool("xdotool", {"windowactivate", "--sync", window, "type", "--delay", "20", text}, m_environment);
}

QStringList CDesktop::Windows(const QString& name)
{
    // Without --sync, xdotool answers at once, and with status 1 when nothing matches.
    QProcess tool;
    tool.setProcessEnvironment(m_environment);
    tool.start("xdotool", {"search", "--onlyvisible", "--name", name});
    if (!tool.waitForFinished(60000))
        return {};
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QString CDesktop::ErrorsOf(QProcess& program)
{
    // A dialog that closes as soon as it has come is unmanaged at once: the window manager destroys the frame around
    // it while Qt still measures the dialog against that frame, and Qt reports the manager's window as gone.
    static const QRegularExpression frameGone(
        R"(^qt\.qpa\.xcb: QXcbConnection: XCB error: 3 \(BadWindow\), sequence: \d+, resource id: \d+, major code: 40 )"
        R"(\(TranslateCoords\), minor code: 0\n)",
        QRegularExpression::MultilineOption);
    return QString::fromLocal8Bit(program.readAllStandardError()).remove(frameGone);
}

#include "Desktop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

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
    // A window that asks to be shown while the manager is still starting may be left unshown for good, so the
    // program starts once the manager has named itself on the root window. Now and then, with many desktops starting
    // at once, openbox ends before that without a word; it is started again.
    QString ends;
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_manager = std::make_unique<CChild>("openbox", QStringList{"--sm-disable"}, m_environment);
        QElapsedTimer clock;
        clock.start();
        while ((*m_manager)->state() != QProcess::NotRunning && clock.elapsed() < 30000) {
            if (RunQuietly("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).value_or(QString()).contains("window id"))
                return true;
            QThread::msleep(20);
        }
        ends += QString("openbox %1 with status %2: %3\n")
                    .arg((*m_manager)->state() == QProcess::NotRunning ? "ended" : "stood still")
                    .arg((*m_manager)->exitCode())
                    .arg(QString::fromLocal8Bit((*m_manager)->readAll()).trimmed());
    }
    ADD_FAILURE() << ends.toStdString();
    return false;
}

std::optional<QString> CDesktop::RunQuietly(const QString& program, const QStringList& arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(m_environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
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

bool CDesktop::PressKeysIfShown(const QString& window, const QString& keys)
{
    return RunQuietly("xdotool", {"windowactivate", "--sync", window, "key", "--clearmodifiers", keys}).has_value();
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
    return RunQuietly("xdotool", {"search", "--onlyvisible", "--name", name})
        .value_or(QString())
        .split('\n', Qt::SkipEmptyParts);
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

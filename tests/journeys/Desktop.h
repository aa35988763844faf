#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

/// A process of the test's own, ended by its id when the test is done with it.
class CChild {
public:
    CChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    ~CChild();
    CChild(const CChild&) = delete;
    CChild& operator=(const CChild&) = delete;
    QProcess& operator*() { return m_process; }
    QProcess* operator->() { return &m_process; }

private:
    QProcess m_process;
};

/// Runs a short tool to its end; its standard output, or a failure.
QString RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);

/// An X server of the test's own with a window manager: a person's desktop for the built program, driven through
/// xdotool by real key presses.
class CDesktop {
public:
    /// The folder holds what the desktop needs of the disk.
    explicit CDesktop(const QString& folder);
    ~CDesktop();
    CDesktop(const CDesktop&) = delete;
    CDesktop& operator=(const CDesktop&) = delete;

    /// False, with a failure, when the X server did not start.
    bool Start();
    /// What a program on this desktop starts with: the display, and no session bus, so that protected strings stay
    /// in memory rather than in a keyring.
    QProcessEnvironment Environment() const { return m_environment; }
    /// The built program, from beside the test.
    static QString ProgramPath();
    /// The first visible window whose name matches the regular expression, once it is there; empty, and a failure,
    /// when none comes.
    QString WaitForWindow(const QString& name);
    /// Activates the window and presses the keys, as xdotool names them ("ctrl+q", "alt+y").
    void PressKeys(const QString& window, const QString& keys);
    /// As PressKeys, for a window that may close by itself meanwhile: false, and no failure, when it has.
    bool PressKeysIfShown(const QString& window, const QString& keys);
    /// Activates the window and clicks at the point, given from its top left corner.
    void Click(const QString& window, int x, int y);
    /// Activates the window and types the text, as a person types it.
    void Type(const QString& window, const QString& text);
    /// The visible windows whose names match, at the moment of the call; none is no failure.
    QStringList Windows(const QString& name);
    /// What the program wrote on its standard error, but for one report of a race between Qt and the window manager.
    static QString ErrorsOf(QProcess& program);

private:
    /// The tool's standard output, or none when it failed; no failure either way.
    std::optional<QString> RunQuietly(const QString& program, const QStringList& arguments) const;

    QString m_folder;
    QProcessEnvironment m_environment;
    std::unique_ptr<CChild> m_display;
    std::unique_ptr<CChild> m_manager;
};

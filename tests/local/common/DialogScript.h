#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <vector>

/// Answers the modal dialogs, message boxes and context menus that open while they live by clicking the named buttons
/// and entries in turn, as a person would. A dialog for which no answer is left, or whose button is disabled, is closed
/// and noted; so is a menu, which is noted as unexpected only when an answer was left that it did not offer.
class CDialogScript : public QObject {
public:
    struct SShown {
        QString text;
        QStringList enabledButtons;
        QStringList disabledButtons;
        QString pressed;
        bool unexpected = false;
        /// A context menu: its text is the entries' captions joined by "|", a separator being "-".
        bool isMenu = false;
    };

    explicit CDialogScript(std::deque<QString> presses = {});
    ~CDialogScript() override;

    const std::vector<SShown>& Shown() const { return m_shown; }
    size_t Remaining() const { return m_presses.size(); }
    /// Every text of every dialog shown so far, one dialog a line.
    QString AllTexts() const;

private:
    void Poll();
    /// Whether a context menu is open.
    bool PollMenu();

    std::deque<QString> m_presses;
    std::vector<SShown> m_shown;
    QTimer m_timer;
    /// The menus on the screen that were answered already.
    QSet<QObject*> m_openMenus;
};

/// A button's caption without its shortcut marker.
QString PlainCaption(QString caption);

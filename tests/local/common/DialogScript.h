#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <vector>

/// Answers the modal dialogs and message boxes that open while it lives by clicking the named buttons in turn, as a
/// person would. A dialog for which no answer is left, or whose button is disabled, is closed and noted.
class CDialogScript : public QObject {
public:
    struct SShown {
        QString text;
        QStringList enabledButtons;
        QStringList disabledButtons;
        QString pressed;
        bool unexpected = false;
    };

    explicit CDialogScript(std::deque<QString> presses = {});
    ~CDialogScript() override;

    const std::vector<SShown>& Shown() const { return m_shown; }
    size_t Remaining() const { return m_presses.size(); }
    /// Every text of every dialog shown so far, one dialog a line.
    QString AllTexts() const;

private:
    void Poll();

    std::deque<QString> m_presses;
    std::vector<SShown> m_shown;
    QTimer m_timer;
};

/// A button's caption without its shortcut marker.
QString PlainCaption(QString caption);

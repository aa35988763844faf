#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Acts on the next modal dialog from inside its own event loop, which is where a person's clicks arrive.
class CDialogDriver {
public:
    using CAction = std::function<void(QDialog&)>;

    explicit CDialogDriver(CAction action) : m_action(std::move(action))
    {
        m_poll.setInterval(2);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start();
    }

    bool HasShown() const { return m_shown; }

private:
    void Poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        m_poll.stop();
        m_shown = true;
        QApplication::setActiveWindow(dialog);
        m_action(*dialog);
    }

    CAction m_action;
    QTimer m_poll;
    bool m_shown = false;
};

/// The button whose caption, mnemonic included, is this; null when the dialog has none.
inline QPushButton* FindButton(QDialog& dialog, const QString& caption)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

/// Serves events until the condition holds; false when that takes unreasonably long.
inline bool ServeEventsUntil(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    constexpr qint64 kGiveUpMs = 60000;
    while (!condition()) {
        if (clock.elapsed() > kGiveUpMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

#include "tests/local/common/DialogScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTest>

QString PlainCaption(QString caption)
{
    return caption.remove('&');
}

CDialogScript::CDialogScript(std::deque<QString> presses) : m_presses(std::move(presses))
{
    connect(&m_timer, &QTimer::timeout, this, &CDialogScript::Poll);
    m_timer.start(0);
}

CDialogScript::~CDialogScript() = default;

QString CDialogScript::AllTexts() const
{
    QStringList texts;
    for (const SShown& shown : m_shown)
        texts.append(shown.text);
    return texts.join('\n');
}

bool CDialogScript::PollMenu()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // A menu is shown again and again by the same object: it counts as new each time it opens.
    if (!menu || !menu->isVisible())
        return menu != nullptr;
    if (m_openMenus.contains(menu)) {
        // Back in a menu whose sub-menu was closed: with nothing left to choose, it is closed as well.
        if (m_presses.empty())
            menu->close();
        return true;
    }
    m_openMenus.insert(menu);
    connect(
        menu, &QMenu::aboutToHide, this, [this, menu] { m_openMenus.remove(menu); }, Qt::UniqueConnection);
    SShown shown;
    shown.isMenu = true;
    QAction* wanted = nullptr;
    const QString caption = m_presses.empty() ? QString() : PlainCaption(m_presses.front());
    QStringList texts;
    for (QAction* action : menu->actions()) {
        const QString text = action->isSeparator() ? QString("-") : PlainCaption(action->text());
        texts.append(text);
        (action->isEnabled() ? shown.enabledButtons : shown.disabledButtons).append(text);
        if (!action->isSeparator() && text == caption)
            wanted = action;
    }
    shown.text = texts.join('|');
    if (!wanted || !wanted->isEnabled()) {
        shown.unexpected = !m_presses.empty();
        m_shown.push_back(shown);
        menu->close();
        return true;
    }
    m_presses.pop_front();
    shown.pressed = caption;
    m_shown.push_back(shown);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(wanted).center());
    return true;
}

void CDialogScript::Poll()
{
    if (PollMenu())
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->property("qbScriptSeen").toBool())
        return;
    modal->setProperty("qbScriptSeen", true);

    SShown shown;
    QStringList texts;
    for (const QLabel* label : modal->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    shown.text = texts.join(' ');
    QAbstractButton* wanted = nullptr;
    const QString caption = m_presses.empty() ? QString() : PlainCaption(m_presses.front());
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
        if (!button->isVisible())
            continue;
        (button->isEnabled() ? shown.enabledButtons : shown.disabledButtons).append(PlainCaption(button->text()));
        if (PlainCaption(button->text()) == caption)
            wanted = button;
    }
    if (!wanted || !wanted->isEnabled()) {
        shown.unexpected = true;
        m_shown.push_back(shown);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    m_presses.pop_front();
    shown.pressed = caption;
    m_shown.push_back(shown);
    QTest::mouseClick(wanted, Qt::LeftButton);
}

/*
 * Shows modal message boxes and guards user actions with them. The public functions all end in
 * RunBox, and RunUserAction turns whatever an action throws into a warning.
 */
#include "Explorer/Common/MessageBoxes.h"

#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Lib/Strings.h"
#include "SDK/Exception.h"

#include <QMessageBox>

namespace {

int RunBox(QMessageBox::Icon icon, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
           QWidget* parent)
{
    // Widgets may be used in the GUI thread only, so a background thread has to hop there first.
    Q_ASSERT(IsGuiThread());
    QMessageBox box(icon, title, {}, buttons, parent ? parent : HostMainWindow());
    box.setTextFormat(Qt::PlainText);
    // Set after the format, so a server name such as "<b>x</b>" appears with its tags instead of
    // in bold.
    box.setText(text);
    return box.exec();
}

} // namespace

void ShowWarning(const QString& text, QWidget* parent)
{
    ShowTitledWarning("Warning", text, parent);
}

void ShowWarning(const std::wstring& text)
{
    ShowWarning(ToQString(text));
}

void ShowTitledWarning(const QString& title, const QString& text, QWidget* parent)
{
    RunBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
}

bool AskYesNo(const QString& title, const QString& text)
{
    return RunBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, nullptr) == QMessageBox::Yes;
}

void RunUserAction(const std::function<void()>& action)
{
    try {
        // The explorer's, the host's and the standard exceptions each offer their message
        // differently, hence a handler for each. The catch-all has to stay last.
        action();
    } catch (const CBaseException& error) {
        ShowWarning(*error.GetMessage());
    } catch (const QB::Base::CException& error) {
        ShowWarning(error.GetMessage());
    } catch (const std::exception& error) {
        ShowWarning(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        // Whatever a file system or the host throws besides must not reach Qt's event loop, which cannot take it.
        ShowWarning(QStringLiteral("Unknown error"));
    }
}

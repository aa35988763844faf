#pragma once

#include <QString>

#include <functional>
#include <string>

class QWidget;

// Names come from servers, so these boxes never take a text for rich text. They run the event loop: a node that is
// not guarded may be gone when they return. Without a parent they stand over the host's main window.

/// A box titled "Warning" with an Ok button.
void ShowWarning(const QString& text, QWidget* parent = nullptr);
void ShowWarning(const std::wstring& text);
void ShowTitledWarning(const QString& title, const QString& text, QWidget* parent = nullptr);

/// True for Yes. Closing the box counts as No.
bool AskYesNo(const QString& title, const QString& text);

/// The boundary of a user's action: an exception ends in a warning with its message and never in Qt's event loop.
void RunUserAction(const std::function<void()>& action);

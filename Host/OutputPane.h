#pragma once

#include "SDK/OutputPane.h"

#include <QListWidget>
#include <QMutex>

#include <vector>

/// One line of the output pane as it was handed in.
struct SOutputLine {
    std::wstring text;
    int level = 0;
};

/// The output pane. Lines may come from any thread: they are queued under a short lock and shown by the GUI thread
/// when it next serves its events, so a caller never waits for it. Every line is plain text, whatever it holds.
class COutputPane : public QListWidget, public QB::SDK::IOutputPane {
public:
    explicit COutputPane(QWidget* parent = nullptr);

    void AddMessage(const std::wstring& text, int level) override;

    /// Every line handed in so far, shown or not. Any thread.
    std::vector<SOutputLine> Lines() const;

private:
    void ShowQueued();

    mutable QMutex m_mutex;
    std::vector<SOutputLine> m_lines;
    size_t m_shown = 0;
    bool m_showPending = false;
};

#pragma once

#include "SDK/Progress.h"

#include <QMutex>
#include <QWidget>

#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

/// The progress display in the status bar, with its Cancel button. Every operation may come from any thread and only
/// changes values under a short lock; the GUI thread shows them a moment later.
class CProgress : public QWidget, public QB::SDK::IProgress {
public:
    explicit CProgress(QWidget* parent = nullptr);

    void Start(int total, int step, const std::wstring& text) override;
    void End() override;
    void SetPercent(int percent) override;
    void SetPosition(int position) override;
    void Update(int steps) override;
    int IsRunning() override;
    int IsCancelled() override;
    void Reset() override;

    /// What the Cancel button does. GUI thread.
    void Cancel();
    QPushButton* CancelButton() const { return m_cancel; }

private:
    void Refresh();

    QMutex m_mutex;
    int m_total = 0;
    int m_step = 1;
    int m_position = 0;
    QString m_text;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_dirty{false};

    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QTimer* m_timer;
};

/*
 * Shows the progress of a running task with a text, a bar and a Cancel button. The calls that
 * report progress touch no widget: they change fields and then set m_dirty, and a timer in the
 * widget's thread has Refresh show the result. A task that starts and ends between two ticks is
 * therefore not seen.
 */
#include "Host/Progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

CProgress::CProgress(QWidget* parent)
    : QWidget(parent),
      m_label(new QLabel(this)),
      m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(tr("Cancel"), this)),
      m_timer(new QTimer(this))
{
    setObjectName("Progress");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel);
    m_label->setTextFormat(Qt::PlainText);
    m_bar->setMaximumWidth(200);
    m_cancel->setObjectName("ProgressCancel");
    connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(m_timer, &QTimer::timeout, this, [this] { Refresh(); });
    constexpr int kRefreshMs = 100;
    m_timer->start(kRefreshMs);
    setVisible(false);
}

void CProgress::Start(int total, int step, const std::wstring& text)
{
    QMutexLocker lock(&m_mutex);
    m_total = std::max(total, 0);
    // Update multiplies by this, so a step of 0 or less becomes 1 to keep the bar moving.
    m_step = step > 0 ? step : 1;
    m_position = 0;
    m_text = QString::fromStdWString(text);
    m_running = true;
    m_dirty = true;
}

void CProgress::End()
{
    m_running = false;
    m_dirty = true;
}

void CProgress::SetPercent(int percent)
{
    QMutexLocker lock(&m_mutex);
    // Rounds down: 25 percent of 50 is 12.
    m_position = m_total * std::clamp(percent, 0, 100) / 100;
    m_dirty = true;
}

void CProgress::SetPosition(int position)
{
    QMutexLocker lock(&m_mutex);
    m_position = std::clamp(position, 0, m_total);
    m_dirty = true;
}

void CProgress::Update(int steps)
{
    QMutexLocker lock(&m_mutex);
    // Stops at the total: at 8 of 10 with a step of 4, one more step gives 10.
    m_position = std::min(m_total, m_position + steps * m_step);
    m_dirty = true;
}

int CProgress::IsRunning()
{
    return m_running ? 1 : 0;
}

int CProgress::IsCancelled()
{
    return m_cancelled ? 1 : 0;
}

void CProgress::Reset()
{
    m_cancelled = false;
    m_dirty = true;
}

void CProgress::Cancel()
{
    // Stops nothing by itself; the task has to ask IsCancelled. The flag stays until Reset, also
    // across Start.
    m_cancelled = true;
    m_dirty = true;
}

void CProgress::Refresh()
{
    // Cleared before the fields are read, so a change made meanwhile sets it again and is shown at
    // the next tick.
    if (!m_dirty.exchange(false))
        return;
    QMutexLocker lock(&m_mutex);
    setVisible(m_running);
    m_label->setText(m_text.isEmpty() ? tr("Working...") : m_text);
    // A range of 0 to 0 would turn QProgressBar into its busy display, hence at least 1.
    m_bar->setRange(0, std::max(m_total, 1));
    m_bar->setValue(m_position);
    m_cancel->setEnabled(!m_cancelled);
}

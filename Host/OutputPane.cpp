#include "Host/OutputPane.h"

#include <QApplication>
#include <QStyle>

using namespace QB::SDK;

namespace {

struct SLevelLook {
    int level;
    const char* prefix;
    QColor colour;
    QStyle::StandardPixmap icon;
};

// Told apart by a word, a colour and an icon, so that neither colour blindness nor a monochrome theme hides the level.
const SLevelLook kLooks[] = {
    {LevelNote, "Note", QColor(0x60, 0x60, 0x60), QStyle::SP_MessageBoxInformation},
    {LevelError, "Error", QColor(0xb0, 0x00, 0x20), QStyle::SP_MessageBoxCritical},
    {LevelProgress, "", QColor(0x00, 0x40, 0x90), QStyle::SP_ArrowRight},
    {LevelSuccess, "Done", QColor(0x10, 0x70, 0x20), QStyle::SP_DialogApplyButton},
};

const SLevelLook* LookOf(int level)
{
    for (const SLevelLook& look : kLooks) {
        if (look.level == level)
            return &look;
    }
    return nullptr;
}

} // namespace

COutputPane::COutputPane(QWidget* parent) : QListWidget(parent)
{
    setObjectName("OutputPane");
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setIconSize(QSize(16, 16));
}

void COutputPane::AddMessage(const std::wstring& text, int level)
{
    QMutexLocker lock(&m_mutex);
    m_lines.push_back({text, level});
    if (m_showPending)
        return;
    m_showPending = true;
    QMetaObject::invokeMethod(
        this, [this] { ShowQueued(); }, Qt::QueuedConnection);
}

std::vector<SOutputLine> COutputPane::Lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

void COutputPane::ShowQueued()
{
    std::vector<SOutputLine> lines;
    {
        QMutexLocker lock(&m_mutex);
        lines.assign(m_lines.begin() + static_cast<std::ptrdiff_t>(m_shown), m_lines.end());
        m_shown = m_lines.size();
        m_showPending = false;
    }
    for (const SOutputLine& line : lines) {
        // A QListWidgetItem never interprets its text, so a name from a server stays plain text. A call is one line,
        // even when a server's reply had several.
        QString text = QString::fromStdWString(line.text);
        text.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
        auto* item = new QListWidgetItem(text);
        if (const SLevelLook* look = LookOf(line.level)) {
            item->setForeground(look->colour);
            item->setIcon(style()->standardIcon(look->icon));
            if (*look->prefix)
                item->setText(QString("%1: %2").arg(look->prefix, item->text()));
        }
        item->setData(Qt::UserRole, line.level);
        addItem(item);
    }
    scrollToBottom();
}

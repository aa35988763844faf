#include "Clients/TransferProgress.h"

#include "Explorer/Questions/ClientsGUI.h"

#include <algorithm>

namespace {

constexpr int kWhole = 100;

} // namespace

CTransferProgress::CTransferProgress(QB::Explorer::IClientsGUI& gui, std::wstring text, bool show, int firstPercent)
    : m_gui(gui), m_text(std::move(text)), m_show(show), m_nextPercent(firstPercent)
{
    StartUnlessRunning();
}

CTransferProgress::~CTransferProgress()
{
    if (m_started)
        m_gui.EndProgress();
}

void CTransferProgress::Report(qint64 done, qint64 total)
{
    StartUnlessRunning();
    // A file can grow while it travels.
    const int percent = total > 0 ? static_cast<int>(std::min(done, total) * kWhole / total) : 0;
    if (!m_started || percent < m_nextPercent)
        return;
    m_nextPercent = percent + 1;
    m_gui.SetProgressPercent(percent);
}

void CTransferProgress::StartUnlessRunning()
{
    if (!m_show || m_gui.IsProgressRunning())
        return;
    m_gui.StartProgress(m_text, kWhole, 1);
    m_started = true;
}

#pragma once

#include <QtGlobal>

#include <string>

namespace QB::Explorer {
class IClientsGUI;
}

/// Shows the percent of one file's transfer for as long as it lives. While the host's display serves someone else it
/// shows nothing, and starts its own when that has ended.
class CTransferProgress {
public:
    /// No percent below firstPercent is reported.
    CTransferProgress(QB::Explorer::IClientsGUI& gui, std::wstring text, bool show, int firstPercent);
    CTransferProgress(const CTransferProgress&) = delete;
    CTransferProgress& operator=(const CTransferProgress&) = delete;
    ~CTransferProgress();

    /// Reports each whole percent at most once; it is 0 while the total is not above 0.
    void Report(qint64 done, qint64 total);

private:
    void StartUnlessRunning();

    QB::Explorer::IClientsGUI& m_gui;
    const std::wstring m_text;
    const bool m_show;
    bool m_started = false;
    int m_nextPercent;
};

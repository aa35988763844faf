#include "Explorer/Questions/ClientsGUI.h"

#include "Explorer/Questions/ShownTransfer.h"

#include "Explorer/Common/GuiHop.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Questions/FTPCopyDirectoryDlg.h"
#include "Explorer/Questions/FTPDownloadFileDlg.h"
#include "Explorer/Questions/FTPRemoveFileDlg.h"
#include "Lib/Strings.h"
#include "SDK/Application.h"
#include "SDK/MainFrame.h"
#include "SDK/Progress.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <algorithm>

#include <limits>

using namespace QB::SDK;

namespace {

constexpr int kOverwriteNameLimit = 45;
constexpr int kSingleNameLimit = 50;

// The layers below the component also run without the host; their dialogs then stand on their own.
QWidget* DialogParent()
{
    auto* application = dynamic_cast<IApplication*>(QCoreApplication::instance());
    IMainFrame* frame = application ? application->GetMainFrame() : nullptr;
    return frame ? frame->GetMainWindow() : nullptr;
}

} // namespace

CClientsGUI::CClientsGUI()
{
    // The blocking queued connection delivers to the thread that owns the object.
    Q_ASSERT(IsGuiThread());
    connect(this, &CClientsGUI::sigShowGUIDialog, this, &CClientsGUI::OnShowGUIDialog, Qt::BlockingQueuedConnection);
}

int CClientsGUI::AskOverwrite(const std::wstring& firstName, const std::wstring& secondName, qint64 firstSize,
                              qint64 secondSize, const QDateTime& firstTime, const QDateTime& secondTime,
                              int previousAnswer, int /*fromWorker*/, int hideCheckBox, int overwriteAllowed)
{
    if (SettlesOverwrite(previousAnswer))
        return previousAnswer;
    m_firstName = ShortenText(firstName, kOverwriteNameLimit);
    m_secondName = ShortenText(secondName, kOverwriteNameLimit);
    m_firstSize = firstSize;
    m_secondSize = secondSize;
    m_firstTime = firstTime;
    m_secondTime = secondTime;
    m_hideCheckBox = hideCheckBox != 0;
    m_overwriteAllowed = overwriteAllowed != 0;
    return Ask(DialogOverwrite);
}

int CClientsGUI::AskRemove(const std::wstring& name, int isDirectory, int previousAnswer, int /*fromWorker*/)
{
    if (SettlesRemove(previousAnswer))
        return previousAnswer;
    m_singleName = ShortenText(name, kSingleNameLimit);
    m_isDirectory = isDirectory != 0;
    // "Remove &All" is offered only at the start of a batch of several entries.
    return Ask(previousAnswer == kNoAnswerYet ? DialogRemoveSeveral : DialogRemoveOne);
}

int CClientsGUI::AskCopyDirectory(const std::wstring& firstName, const std::wstring& secondName, int previousAnswer,
                                  int fromWorker)
{
    if (previousAnswer == kAnswerCancel)
        return kAnswerCancel;
    m_singleName = ShortenText(firstName, kSingleNameLimit);
    // Only the GUI thread's callers may copy a folder onto itself; the workers always go between two places.
    m_mergeAllowed = fromWorker || CompareCaseSensitive(firstName, secondName) != 0;
    return Ask(DialogCopyDirectory);
}

int CClientsGUI::Ask(EDialog type)
{
    if (m_abandoned)
        return kAnswerCancel;
    // The thread decides rather than the caller's flag: a blocking call to the own thread would never return, and a
    // dialog cannot be shown outside the GUI thread.
    if (IsGuiThread())
        OnShowGUIDialog(type);
    else
        Q_EMIT sigShowGUIDialog(type);
    // An abandoned object drops the call, and the slot has then not run.
    return m_abandoned ? kAnswerCancel : m_answer;
}

void CClientsGUI::OnShowGUIDialog(int type)
{
    if (m_abandoned) {
        m_answer = kAnswerCancel;
        return;
    }
    switch (type) {
    case DialogOverwrite:
        RunDialog<CFTPDownloadFileDlg>(m_firstName, m_secondName, m_firstSize, m_secondSize, m_firstTime, m_secondTime,
                                       int(m_hideCheckBox), int(m_overwriteAllowed));
        break;
    case DialogRemoveSeveral:
    case DialogRemoveOne:
        RunDialog<CFTPRemoveFileDlg>(m_singleName, int(m_isDirectory), int(type == DialogRemoveOne));
        break;
    case DialogCopyDirectory:
        RunDialog<CFTPCopyDirectoryDlg>(m_singleName, int(m_mergeAllowed));
        break;
    default:
        break;
    }
}

template <class Dialog, class... Arguments>
void CClientsGUI::RunDialog(const Arguments&... arguments)
{
    Dialog dialog(DialogParent());
    m_dialog = &dialog;
    const auto forget = qScopeGuard([this] { m_dialog.clear(); });
    m_answer = dialog.DoModal(arguments...);
}

void CClientsGUI::Abandon()
{
    Q_ASSERT(IsGuiThread());
    m_abandoned = true;
    if (m_dialog)
        m_dialog->reject();
    DropBlockingCalls(*this);
}

void CClientsGUI::StartProgress(const std::wstring& /*text*/, qint64 total, int /*divisor*/)
{
    // Every caller counts percentages; a total beyond an int is cut to the largest one.
    const qint64 largest = std::numeric_limits<int>::max();
    HostProgress().Start(static_cast<int>(std::clamp<qint64>(total, 0, largest)), 1, {});
    QB::Explorer::CShownTransfer::OnDisplayStarted(this);
}

void CClientsGUI::EndProgress()
{
    HostProgress().End();
}

void CClientsGUI::SetProgressPercent(int percent)
{
    HostProgress().SetPercent(percent);
}

void CClientsGUI::UpdateProgress(int steps)
{
    HostProgress().Update(steps);
}

int CClientsGUI::IsCancelled()
{
    // The host's Cancel is for the transfer that its display shows, not for every client at once.
    return QB::Explorer::CShownTransfer::IsCancelled(this) ? 1 : 0;
}

int CClientsGUI::IsProgressRunning()
{
    return HostProgress().IsRunning();
}

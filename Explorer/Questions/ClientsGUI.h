#pragma once

#include "Explorer/Questions/Answers.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <string>

class QDialog;

namespace QB::Explorer {

/// The questions and the progress display of a copy, transfer or delete loop. A question returns the previous answer
/// without a dialog when that already decides it. fromWorker is non-zero outside the GUI thread; such a caller waits
/// for the answer. One object serves one question at a time.
class IClientsGUI {
public:
    /// The first file is the one that would be overwritten.
    virtual int AskOverwrite(const std::wstring& firstName, const std::wstring& secondName, qint64 firstSize,
                             qint64 secondSize, const QDateTime& firstTime, const QDateTime& secondTime,
                             int previousAnswer, int fromWorker, int hideCheckBox, int overwriteAllowed) = 0;
    virtual int AskRemove(const std::wstring& name, int isDirectory, int previousAnswer, int fromWorker) = 0;
    /// The first folder is the one that exists.
    virtual int AskCopyDirectory(const std::wstring& firstName, const std::wstring& secondName, int previousAnswer,
                                 int fromWorker) = 0;

    virtual void StartProgress(const std::wstring& text, qint64 total, int divisor) = 0;
    virtual void EndProgress() = 0;
    virtual void SetProgressPercent(int percent) = 0;
    virtual void UpdateProgress(int steps) = 0;
    virtual int IsCancelled() = 0;
    virtual void OnAbort() = 0;
    virtual int IsProgressRunning() = 0;

protected:
    ~IClientsGUI() = default;
};

} // namespace QB::Explorer

/// Must be made in the GUI thread, which shows its dialogs.
class CClientsGUI : public QObject, public QB::Explorer::IClientsGUI {
    Q_OBJECT

public:
    enum EDialog { DialogOverwrite = 0, DialogRemoveSeveral = 1, DialogCopyDirectory = 2, DialogRemoveOne = 3 };

    CClientsGUI();

    int AskOverwrite(const std::wstring& firstName, const std::wstring& secondName, qint64 firstSize, qint64 secondSize,
                     const QDateTime& firstTime, const QDateTime& secondTime, int previousAnswer, int fromWorker,
                     int hideCheckBox, int overwriteAllowed) override;
    int AskRemove(const std::wstring& name, int isDirectory, int previousAnswer, int fromWorker) override;
    int AskCopyDirectory(const std::wstring& firstName, const std::wstring& secondName, int previousAnswer,
                         int fromWorker) override;

    void StartProgress(const std::wstring& text, qint64 total, int divisor) override;
    void EndProgress() override;
    void SetProgressPercent(int percent) override;
    void UpdateProgress(int steps) override;
    int IsCancelled() override;
    void OnAbort() override {}
    int IsProgressRunning() override;

    /// Answers the question in flight and every later one with Cancel. GUI thread. A caller that then keeps the event
    /// loop from running repeats it, since a worker may have been just about to ask.
    void Abandon();
    /// Whether a dialog is running further down the GUI thread's stack, so that waiting for the asker cannot end.
    bool IsDialogOpen() const { return !m_dialog.isNull(); }

Q_SIGNALS:
    void sigShowGUIDialog(int type);

public Q_SLOTS:
    void OnShowGUIDialog(int type);

private:
    int Ask(EDialog type);
    template <class Dialog, class... Arguments>
    void RunDialog(const Arguments&... arguments);

    int m_answer = kAnswerCancel;
    std::wstring m_firstName;
    std::wstring m_secondName;
    qint64 m_firstSize = 0;
    qint64 m_secondSize = 0;
    QDateTime m_firstTime;
    QDateTime m_secondTime;
    bool m_mergeAllowed = false;
    bool m_hideCheckBox = false;
    bool m_overwriteAllowed = false;
    bool m_isDirectory = false;
    std::wstring m_singleName;

    QPointer<QDialog> m_dialog;
    std::atomic<bool> m_abandoned{false};
};

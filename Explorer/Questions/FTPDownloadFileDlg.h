#pragma once

#include <QDateTime>
#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

/// Asks whether an existing file is overwritten. Closing it in any other way than by an answer button answers Cancel.
class CFTPDownloadFileDlg : public QDialog {
    Q_OBJECT

public:
    explicit CFTPDownloadFileDlg(QWidget* parent);

    /// The first file is the one that would be overwritten. With hideCheckBox 0 the person may tick "Don't show this
    /// dialog again", which an answer button stores; with overwriteAllowed 0 both overwrite buttons are disabled.
    int DoModal(const std::wstring& firstName, const std::wstring& secondName, qint64 firstSize, qint64 secondSize,
                const QDateTime& firstTime, const QDateTime& secondTime, int hideCheckBox, int overwriteAllowed);

public Q_SLOTS:
    void OnBnClickedButtonFtpDownloadOverwrite();
    void OnBnClickedButtonFtpDownloadOverwriteall();
    void OnBnClickedButtonFtpDownloadSkip();
    void OnBnClickedButtonFtpDownloadSkipall();
    void OnBnClickedButtonFtpCopy();
    void OnBnClickedCancel();
    /// Stores the check box like an answer, but answers Cancel.
    void OnBnClickedClose();

private:
    void Answer(int result);
    void StoreCheckBox();

    int m_result = -1;
    std::wstring m_firstName;
    std::wstring m_secondName;
    qint64 m_firstSize = 0;
    qint64 m_secondSize = 0;
    QDateTime m_firstTime;
    QDateTime m_secondTime;
    bool m_hideCheckBox = true;

    QLabel* m_firstLabel;
    QLabel* m_firstDetails;
    QLabel* m_secondLabel;
    QLabel* m_secondDetails;
    QPushButton* m_overwrite;
    QPushButton* m_overwriteAll;
    QCheckBox* m_dontAsk;
};

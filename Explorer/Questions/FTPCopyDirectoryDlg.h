#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

/// Asks what to do with a folder that exists already at the target. Escape and closing the window answer Cancel.
class CFTPCopyDirectoryDlg : public QDialog {
    Q_OBJECT

public:
    explicit CFTPCopyDirectoryDlg(QWidget* parent);

    /// mergeAllowed 0 disables "Merge &Folders", so that a folder is never merged into itself.
    int DoModal(const std::wstring& name, int mergeAllowed);

public Q_SLOTS:
    void OnBnClickedButtonFtpMerge();
    void OnBnClickedButtonFtpCopy();
    void OnBnClickedCancel();
    void reject() override;

private:
    void Answer(int result);

    int m_result = -1;
    std::wstring m_name;

    QLabel* m_label;
    QPushButton* m_merge;
    QPushButton* m_copy;
};

#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

/// Asks whether a file or folder is deleted. Escape and closing the window answer Cancel.
class CFTPRemoveFileDlg : public QDialog {
    Q_OBJECT

public:
    explicit CFTPRemoveFileDlg(QWidget* parent);

    /// hideRemoveAll leaves out "Remove &All", for a single entry.
    int DoModal(const std::wstring& name, int isDirectory, int hideRemoveAll);

public Q_SLOTS:
    void OnBnClickedButtonFtpRemove();
    void OnBnClickedButtonFtpRemoveall();
    void OnBnClickedCancel();
    void reject() override;

private:
    void Answer(int result);

    int m_result = -1;
    std::wstring m_name;

    QLabel* m_label;
    QPushButton* m_remove;
    QPushButton* m_removeAll;
};

#pragma once

#include <QDialog>

class QCheckBox;

/// Asks whether a saved remote file goes back to its server. exec gives 1 for "Yes", 0 for "No" or closing.
class CUploadConfirmDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CUploadConfirmDlg(QWidget* parent);

    /// Remembers whether to ask again, then closes with 1.
    void accept() override;

private:
    QCheckBox* m_dontAsk;
};

#pragma once

#include <QDialog>

/// Asks what to do with a file that exists already. Its result is 0 until a button is pressed.
class CCopyFileDlg : public QDialog {
    Q_OBJECT

public:
    enum EResult { DontCopy = 0, SaveBoth = 1, Replace = 2 };

    CCopyFileDlg(const QString& fileName, QWidget* parent);

    int GetResult() const { return m_result; }

private Q_SLOTS:
    void OnDontCopy();
    void OnSaveBoth();
    void OnReplace();

private:
    void Finish(EResult result);

    int m_result = DontCopy;
};

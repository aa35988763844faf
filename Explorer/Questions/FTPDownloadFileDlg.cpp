#include "Explorer/Questions/FTPDownloadFileDlg.h"

#include "Explorer/Common/Formatting.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Questions/Answers.h"
#include "Lib/Strings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kIndent = 50;

// Names come from servers and disks: they are never read as rich text.
QLabel* AddLabel(QVBoxLayout* layout, bool indented)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    if (!indented) {
        layout->addWidget(label);
        return label;
    }
    auto* row = new QHBoxLayout;
    row->addSpacing(kIndent);
    row->addWidget(label);
    layout->addLayout(row);
    return label;
}

QString Details(qint64 size, const QDateTime& time)
{
    return FormatSize(size) + ", " + FormatDateTime(time);
}

} // namespace

CFTPDownloadFileDlg::CFTPDownloadFileDlg(QWidget* parent) : QDialog(parent)
{
    // The question names both files in its text; the title only says whose question it is.
    setWindowTitle("Quillbrook Explorer");
    auto* layout = new QVBoxLayout(this);
    m_firstLabel = AddLabel(layout, false);
    m_firstDetails = AddLabel(layout, true);
    m_secondLabel = AddLabel(layout, false);
    m_secondDetails = AddLabel(layout, true);

    struct SButton {
        const char* caption;
        void (CFTPDownloadFileDlg::*handler)();
        int row;
        int column;
    };
    constexpr SButton kButtons[] = {
        {"&Overwrite", &CFTPDownloadFileDlg::OnBnClickedButtonFtpDownloadOverwrite, 0, 0},
        {"&Skip", &CFTPDownloadFileDlg::OnBnClickedButtonFtpDownloadSkip, 0, 1},
        {"&Cancel", &CFTPDownloadFileDlg::OnBnClickedCancel, 0, 2},
        {"Overwrite &All", &CFTPDownloadFileDlg::OnBnClickedButtonFtpDownloadOverwriteall, 1, 0},
        {"Ski&p All", &CFTPDownloadFileDlg::OnBnClickedButtonFtpDownloadSkipall, 1, 1},
        {"Make &Copy", &CFTPDownloadFileDlg::OnBnClickedButtonFtpCopy, 1, 2},
    };
    auto* grid = new QGridLayout;
    for (const SButton& entry : kButtons) {
        auto* button = new QPushButton(Localised(entry.caption));
        connect(button, &QPushButton::clicked, this, entry.handler);
        grid->addWidget(button, entry.row, entry.column);
        if (entry.handler == &CFTPDownloadFileDlg::OnBnClickedButtonFtpDownloadOverwrite)
            m_overwrite = button;
        else if (entry.handler == &CFTPDownloadFileDlg::OnBnClickedButtonFtpDownloadOverwriteall)
            m_overwriteAll = button;
    }
    layout->addLayout(grid);

    m_dontAsk = new QCheckBox(Localised("Don't show this dialog again"));
    m_dontAsk->hide();
    layout->addWidget(m_dontAsk);
}

int CFTPDownloadFileDlg::DoModal(const std::wstring& firstName, const std::wstring& secondName, qint64 firstSize,
                                 qint64 secondSize, const QDateTime& firstTime, const QDateTime& secondTime,
                                 int hideCheckBox, int overwriteAllowed)
{
    m_firstName = firstName;
    m_secondName = secondName;
    m_firstSize = firstSize;
    m_secondSize = secondSize;
    m_firstTime = firstTime;
    m_secondTime = secondTime;
    m_hideCheckBox = hideCheckBox != 0;

    m_firstLabel->setText("Overwrite: " + ToQString(m_firstName));
    m_firstDetails->setText(Details(m_firstSize, m_firstTime));
    m_secondLabel->setText("With file: " + ToQString(m_secondName) + "?");
    m_secondDetails->setText(Details(m_secondSize, m_secondTime));
    m_dontAsk->setVisible(!m_hideCheckBox);
    m_overwrite->setEnabled(overwriteAllowed != 0);
    m_overwriteAll->setEnabled(overwriteAllowed != 0);

    setModal(true);
    exec();
    return m_result;
}

void CFTPDownloadFileDlg::OnBnClickedButtonFtpDownloadOverwrite()
{
    Answer(AnswerOverwrite);
}

void CFTPDownloadFileDlg::OnBnClickedButtonFtpDownloadOverwriteall()
{
    Answer(AnswerOverwriteAll);
}

void CFTPDownloadFileDlg::OnBnClickedButtonFtpDownloadSkip()
{
    Answer(AnswerSkip);
}

void CFTPDownloadFileDlg::OnBnClickedButtonFtpDownloadSkipall()
{
    Answer(AnswerSkipAll);
}

void CFTPDownloadFileDlg::OnBnClickedButtonFtpCopy()
{
    Answer(AnswerCopyFile);
}

void CFTPDownloadFileDlg::OnBnClickedCancel()
{
    m_result = kAnswerCancel;
    QDialog::reject();
}

void CFTPDownloadFileDlg::OnBnClickedClose()
{
    Answer(kAnswerCancel);
}

void CFTPDownloadFileDlg::Answer(int result)
{
    m_result = result;
    StoreCheckBox();
    QDialog::reject();
}

void CFTPDownloadFileDlg::StoreCheckBox()
{
    // Ticked, the preference makes the clients overwrite without asking from now on.
    if (!m_hideCheckBox)
        SetBoolPreference(Preference::kUploadConfirm, m_dontAsk->isChecked());
}

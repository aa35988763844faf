#include "Explorer/Questions/FTPCopyDirectoryDlg.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Questions/Answers.h"
#include "Lib/Strings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CFTPCopyDirectoryDlg::CFTPCopyDirectoryDlg(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel;
    m_label->setTextFormat(Qt::PlainText);
    layout->addWidget(m_label);

    // The box rejects on a click of a button without a role, and the handlers, connected after it, then set the answer.
    auto* box = new QDialogButtonBox;
    m_merge = box->addButton(Localised("Merge &Folders"), QDialogButtonBox::NoRole);
    m_copy = box->addButton(Localised("Make &Copy"), QDialogButtonBox::NoRole);
    box->addButton(Localised("&Cancel"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::rejected, this, &CFTPCopyDirectoryDlg::reject);
    connect(m_merge, &QPushButton::clicked, this, &CFTPCopyDirectoryDlg::OnBnClickedButtonFtpMerge);
    connect(m_copy, &QPushButton::clicked, this, &CFTPCopyDirectoryDlg::OnBnClickedButtonFtpCopy);
    layout->addWidget(box);

    setWindowTitle(Localised("Copy Directory"));
    setModal(true);
}

int CFTPCopyDirectoryDlg::DoModal(const std::wstring& name, int mergeAllowed)
{
    m_name = name;
    m_merge->setEnabled(mergeAllowed != 0);
    m_label->setText(Localised("Folder '") + ToQString(m_name) + Localised("' allready exists"));
    exec();
    return m_result;
}

void CFTPCopyDirectoryDlg::OnBnClickedButtonFtpMerge()
{
    Answer(AnswerMerge);
}

void CFTPCopyDirectoryDlg::OnBnClickedButtonFtpCopy()
{
    Answer(AnswerCopyFolder);
}

void CFTPCopyDirectoryDlg::OnBnClickedCancel()
{
    Answer(kAnswerCancel);
}

void CFTPCopyDirectoryDlg::reject()
{
    Answer(kAnswerCancel);
}

void CFTPCopyDirectoryDlg::Answer(int result)
{
    m_result = result;
    QDialog::reject();
}

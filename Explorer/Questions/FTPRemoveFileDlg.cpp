#include "Explorer/Questions/FTPRemoveFileDlg.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Questions/Answers.h"
#include "Lib/Strings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CFTPRemoveFileDlg::CFTPRemoveFileDlg(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel;
    m_label->setTextFormat(Qt::PlainText);
    layout->addWidget(m_label);

    // The box rejects on a click of a button without a role, and the handlers, connected after it, then set the answer.
    auto* box = new QDialogButtonBox;
    m_remove = box->addButton(Localised("&Remove"), QDialogButtonBox::NoRole);
    m_removeAll = box->addButton(Localised("Remove &All"), QDialogButtonBox::NoRole);
    box->addButton(Localised("&Cancel"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::rejected, this, &CFTPRemoveFileDlg::reject);
    connect(m_remove, &QPushButton::clicked, this, &CFTPRemoveFileDlg::OnBnClickedButtonFtpRemove);
    connect(m_removeAll, &QPushButton::clicked, this, &CFTPRemoveFileDlg::OnBnClickedButtonFtpRemoveall);
    layout->addWidget(box);

    setWindowTitle(Localised("Confirm File Delete"));
    setModal(true);
}

int CFTPRemoveFileDlg::DoModal(const std::wstring& name, int isDirectory, int hideRemoveAll)
{
    m_name = name;
    m_removeAll->setVisible(hideRemoveAll == 0);
    const QString question = isDirectory ? Localised("Do you really want to delete directory")
                                         : Localised("Do you really want to delete file");
    m_label->setText(question + " " + ToQString(m_name) + "?");
    exec();
    return m_result;
}

void CFTPRemoveFileDlg::OnBnClickedButtonFtpRemove()
{
    Answer(AnswerRemove);
}

void CFTPRemoveFileDlg::OnBnClickedButtonFtpRemoveall()
{
    Answer(AnswerRemoveAll);
}

void CFTPRemoveFileDlg::OnBnClickedCancel()
{
    Answer(kAnswerCancel);
}

void CFTPRemoveFileDlg::reject()
{
    Answer(kAnswerCancel);
}

void CFTPRemoveFileDlg::Answer(int result)
{
    m_result = result;
    QDialog::reject();
}

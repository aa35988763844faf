/*
 * Asks whether a saved remote file goes back to its server and hands the answer over as the
 * dialog's result; only "Yes" also writes a preference, the one that CFtpToDocLinker reads to
 * decide whether to ask at all.
 */
#include "Components/Documents/UploadConfirmDlg.h"

#include "Explorer/Common/HostServices.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CUploadConfirmDlg::CUploadConfirmDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Localised("Upload confirmation"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(Localised("This file was downloaded from FTP, upload it back after save?"), this);
    question->setTextFormat(Qt::PlainText);
    layout->addWidget(question);
    m_dontAsk = new QCheckBox(Localised("Don't show this dialog again"), this);
    layout->addWidget(m_dontAsk);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Localised("Yes"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Localised("No"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CUploadConfirmDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CUploadConfirmDlg::reject);
}

void CUploadConfirmDlg::accept()
{
    // A tick turns automatic upload on, so later saves go up unasked; without one, false is
    // stored. A tick followed by "No" is dropped.
    SetBoolPreference(Preference::kAutoUpload, m_dontAsk->isChecked());
    done(1);
}

#include "LocalFS/Disk/CopyFileDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CCopyFileDlg::CCopyFileDlg(const QString& fileName, QWidget* parent) : QDialog(parent)
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel("File" + fileName + " already exists. What would you do?", this);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    struct SButton {
        const char* caption;
        void (CCopyFileDlg::*slot)();
    };
    static constexpr SButton kButtons[] = {
        {"Do not copy", &CCopyFileDlg::OnDontCopy},
        {"Save both files", &CCopyFileDlg::OnSaveBoth},
        {"Replace file", &CCopyFileDlg::OnReplace},
    };
    for (const SButton& entry : kButtons) {
        auto* button = new QPushButton(entry.caption, this);
        connect(button, &QPushButton::clicked, this, entry.slot);
        layout->addWidget(button);
    }
}

void CCopyFileDlg::OnDontCopy()
{
    Finish(DontCopy);
}

void CCopyFileDlg::OnSaveBoth()
{
    Finish(SaveBoth);
}

void CCopyFileDlg::OnReplace()
{
    Finish(Replace);
}

void CCopyFileDlg::Finish(EResult result)
{
    m_result = result;
    accept();
}

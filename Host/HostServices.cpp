/*
 * Serves icons, collects objections to a stop and searches a folder for text. Icons are read from
 * the resources once and then come from a map. Objections are borrowed pointers that are asked
 * anew at each query. The search dialog stores path and line number in each hit's item data, and
 * activating a hit reads them back to open the document and place the cursor.
 */
#include "Host/HostServices.h"

#include "Host/Documents.h"

#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

using namespace QB::SDK;

QIcon CImageList::GetIcon(const std::wstring& name)
{
    if (name.empty())
        return {};
    const auto known = m_icons.find(name);
    if (known != m_icons.end())
        return known->second;
    const QString path = QString(":/images/%1.svg").arg(QString::fromStdWString(name));
    // A name without an image gives a null icon, which is stored as well, so the resources are
    // asked once for each name.
    QIcon icon = QFile::exists(path) ? QIcon(path) : QIcon();
    m_icons[name] = icon;
    return icon;
}

// Adding a reason twice keeps one entry, so its text appears once. The pointer is not owned: the
// reason must be removed before it is destroyed, because BlockingReasons calls every entry.
void CStopHoldManager::AddStopHoldReason(IStopHoldReason* reason)
{
    if (std::find(m_reasons.begin(), m_reasons.end(), reason) == m_reasons.end())
        m_reasons.push_back(reason);
}

void CStopHoldManager::RemoveStopHoldReason(IStopHoldReason* reason)
{
    m_reasons.erase(std::remove(m_reasons.begin(), m_reasons.end(), reason), m_reasons.end());
}

// Calls CanStop on each reason at every query and keeps the order in which they were added. An
// empty list means that nothing objects.
QStringList CStopHoldManager::BlockingReasons() const
{
    QStringList texts;
    for (IStopHoldReason* reason : m_reasons) {
        if (!reason->CanStop())
            texts << QString::fromStdWString(reason->GetReasonText());
    }
    return texts;
}

CFindInFiles::CFindInFiles(CDocumentManager& documents, QWidget* parent)
    : QDialog(parent),
      m_documents(documents),
      m_folderLabel(new QLabel(this)),
      m_input(new QLineEdit(this)),
      m_hits(new QListWidget(this))
{
    setObjectName("FindInFolder");
    setWindowTitle(tr("Find in Folder"));
    // Plain text shows a folder name literally even if it looks like markup.
    m_folderLabel->setTextFormat(Qt::PlainText);
    m_input->setObjectName("FindText");
    m_hits->setObjectName("FindHits");
    auto* find = new QPushButton(tr("Find"), this);
    find->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_folderLabel);
    layout->addWidget(m_input);
    layout->addWidget(find);
    layout->addWidget(m_hits, 1);
    connect(find, &QPushButton::clicked, this, [this] { Search(m_input->text()); });
    connect(m_input, &QLineEdit::returnPressed, this, [this] { Search(m_input->text()); });
    connect(m_hits, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { OpenHit(m_hits->row(item)); });
    resize(640, 420);
}

// Only prepares the dialog and returns without waiting for it. Old hits are cleared because they
// belong to the previous folder; the search starts with Search.
void CFindInFiles::FindInFolder(const std::wstring& folder)
{
    m_folder = QString::fromStdWString(folder);
    m_folderLabel->setText(tr("Look in: %1").arg(m_folder));
    m_hits->clear();
    show();
    raise();
    activateWindow();
    m_input->setFocus();
}

// Adds one row for each matching line, however often the text occurs in it. An empty text or a
// missing folder just leaves the list empty.
void CFindInFiles::Search(const QString& text)
{
    m_hits->clear();
    if (text.isEmpty() || m_folder.isEmpty())
        return;
    constexpr qint64 kLargestSearched = 8 * 1024 * 1024;
    QDirIterator files(m_folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        // Files above 8,388,608 bytes are skipped, one of exactly that size is still read, and a
        // file that cannot be opened does not end the search.
        if (file.size() > kLargestSearched || !file.open(QIODevice::ReadOnly))
            continue;
        int lineNumber = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            // Counted before the test, so lines without a match count too and the first line is 1.
            ++lineNumber;
            if (!line.contains(text, Qt::CaseInsensitive))
                continue;
            auto* hit = new QListWidgetItem(QString("%1:%2: %3").arg(path).arg(lineNumber).arg(line.left(200)));
            // OpenHit reads these two values, so it need not take the shown text apart.
            hit->setData(Qt::UserRole, path);
            hit->setData(Qt::UserRole + 1, lineNumber);
            m_hits->addItem(hit);
        }
    }
    if (m_hits->count() == 0)
        m_hits->addItem(tr("Nothing found."));
}

void CFindInFiles::OpenHit(int row)
{
    const QListWidgetItem* hit = m_hits->item(row);
    if (!hit || hit->data(Qt::UserRole).isNull())
        return;
    try {
        // When the file cannot be opened, the hits stay as they are and the cursor is not moved.
        m_documents.OpenDocument(hit->data(Qt::UserRole).toString().toStdWString(), 0, 1);
    } catch (...) {
        return;
    }
    if (CTextDocument* document = m_documents.Find(hit->data(Qt::UserRole).toString())) {
        const QTextBlock block =
            document->Editor()->document()->findBlockByNumber(hit->data(Qt::UserRole + 1).toInt() - 1);
        QTextCursor cursor(block);
        document->Editor()->setTextCursor(cursor);
        document->Editor()->setFocus();
    }
}

/*
 * Shows local files in editor tabs, saves and reloads them, and carries the set of open files from
 * one run to the next. Opening by any route ends in Open, which refreshes an existing tab or
 * builds a new one, and the file monitor reports outside changes back to the manager, which
 * reloads unedited documents. Documents are QObject children of the manager and are matched by
 * their NormalPath form. Files held by a component sit in m_held until a queued release drops them
 * or moves them to m_released; methods that use these lists call TakeReleases first.
 */
#include "Host/Documents.h"

#include "Host/Guard.h"

#include "SDK/Application.h"
#include "SDK/Exception.h"
#include "SDK/MainFrame.h"
#include "SDK/OutputPane.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>

#include <algorithm>

using namespace QB::SDK;

namespace {

QString Q(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

[[noreturn]] void ThrowWorkError(const QString& message)
{
    throw QB::Base::CWorkError(message.toStdString(), __LINE__, __FILE__);
}

/// A tab's caption shows '&' as it is rather than as a mnemonic.
QString TabCaption(const QString& name)
{
    return QString(name).replace('&', "&&");
}

/// A tool tip that shows the text as it is, even when it looks like markup.
QString PlainToolTip(const QString& text)
{
    return "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}

int ShowBox(QMessageBox::Icon icon, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
            QWidget* parent)
{
    QMessageBox box(icon, title, {}, buttons, parent);
    // The format is set before the text, so a path or error message that looks like markup is
    // shown literally.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    return box.exec();
}

// An empty string means the listener succeeded. The message reaches the output pane only if the
// application object itself implements IApplication; otherwise it is dropped.
void ReportListenerError(const QString& error)
{
    if (error.isEmpty())
        return;
    if (auto* host = dynamic_cast<IApplication*>(QCoreApplication::instance()))
        host->GetMainFrame()->GetOutputPane()->AddMessage(error.toStdWString(), LevelError);
}

} // namespace

QString NormalPath(const QString& path)
{
    // Relative paths resolve against the current directory. Symbolic links are not resolved, so
    // two names for one file count as two documents.
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

CTextDocument::CTextDocument(const QString& path, bool readOnly)
    : m_path(NormalPath(path)), m_requestedReadOnly(readOnly), m_editor(new QPlainTextEdit)
{
    m_editor->setObjectName("Editor");
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setFont(QFont("DejaVu Sans Mono", 10));
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The destructor does not run when the constructor throws, and QPointer does not own the
        // editor, so it is deleted by hand here.
        delete m_editor;
        ThrowWorkError(QString("Cannot open %1: %2").arg(m_path, file.errorString()));
    }
    Load(file.readAll());
}

CTextDocument::~CTextDocument()
{
    // The tab widget may have deleted the editor already; the QPointer is then null and this does
    // nothing.
    delete m_editor;
}

bool CTextDocument::IsModified() const
{
    return m_editor->document()->isModified();
}

QString CTextDocument::ShownText() const
{
    // toPlainText would turn no-break spaces into plain ones.
    QString text = m_editor->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, '\n');
    return text;
}

bool CTextDocument::Save(QString& error)
{
    if (m_readOnly) {
        error = "The file is open read-only.";
        return false;
    }
    const QString text = ShownText();
    const QByteArray bytes = m_file.WithText(text);
    QSaveFile file(m_path);
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // open, a short write or a failed commit leaves the old content in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    // Renews the content that ReloadUnlessModified compares with, so that the next reload is
    // judged against what was just written.
    m_file = CTextFile::Decode(bytes);
    // Done before sigSaved, so listeners see an unmodified document; the change of state also
    // makes the manager remove the "* " from the tab.
    m_editor->document()->setModified(false);
    // The file is saved whatever a listener does with it; its failure is its own.
    ReportListenerError(CallGuarded([this] { sigSaved(this); }));
    return true;
}

bool CTextDocument::ReloadUnlessModified()
{
    // Unsaved edits win over the file on disk. This counts as success, since false is kept for a
    // file that cannot be read.
    if (IsModified())
        return true;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Unchanged bytes are not loaded again, because setting the text would throw away the undo
    // history.
    if (bytes != m_file.Bytes())
        Load(bytes);
    return true;
}

// Runs for the first load and for each reload, so read-only is decided anew from the current
// content, while a read-only request from the opener stays in force.
void CTextDocument::Load(const QByteArray& bytes)
{
    m_file = CTextFile::Decode(bytes);
    // Taken before setPlainText, which moves the cursor to the start.
    const int position = m_editor->textCursor().position();
    m_editor->setPlainText(m_file.Text());
    QTextCursor cursor = m_editor->textCursor();
    // characterCount includes the final paragraph separator, so the last valid position is one
    // less: for "abc" it is 4, and an old position of 10 becomes 3.
    cursor.setPosition(std::min(position, m_editor->document()->characterCount() - 1));
    m_editor->setTextCursor(cursor);
    m_editor->document()->setModified(false);
    // The editor would change what it cannot hold; such a file is kept from saving.
    m_readOnly = m_requestedReadOnly || m_file.HasUnshownCharacters() || ShownText() != m_file.Text();
    m_editor->setReadOnly(m_readOnly);
}

CFileMonitor::CFileMonitor(CDocumentManager& documents)
    : m_documents(documents), m_watcher(new QFileSystemWatcher(this))
{
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) { OnChanged(path); });
}

void CFileMonitor::BeginFileOperation(const std::wstring& path)
{
    // A multiset counts overlapping operations on one file: after two begins, the first end still
    // leaves it busy and only the second looks at it.
    m_busy.insert(NormalPath(Q(path)));
}

void CFileMonitor::EndFileUpload(const std::wstring& path)
{
    const QString normal = NormalPath(Q(path));
    const auto found = m_busy.find(normal);
    // An end without a matching begin is ignored.
    if (found == m_busy.end())
        return;
    // Erasing by iterator removes one entry; erasing by value would end all operations on the file
    // at once.
    m_busy.erase(found);
    OnChanged(normal);
}

void CFileMonitor::Watch(const QString& path)
{
    m_watcher->addPath(path);
}

void CFileMonitor::Unwatch(const QString& path)
{
    m_watcher->removePath(path);
}

void CFileMonitor::OnChanged(const QString& path)
{
    // Reports during an operation can be dropped, because EndFileUpload calls this method again
    // when the last one ends.
    if (m_busy.count(path))
        return;
    // A file replaced in one step is a new file, which the watcher has to be told about again.
    if (QFileInfo::exists(path) && !m_watcher->files().contains(path))
        m_watcher->addPath(path);
    m_documents.OnFileChanged(path);
}

CDocumentManager::CDocumentManager(IApplication& application, QWidget* parent)
    : QObject(parent),
      m_application(application),
      m_tabs(new QTabWidget(parent)),
      m_monitor(std::make_unique<CFileMonitor>(*this))
{
    m_tabs->setObjectName("EditorTabs");
    m_tabs->setTabsClosable(true);
    m_tabs->setMovable(true);
    m_tabs->setDocumentMode(true);
    // Tabs can be moved, so the index is matched through the editor and not through the order of
    // Documents. The loop must return after Close, which deletes the document and shifts the tab
    // indexes.
    connect(m_tabs, &QTabWidget::tabCloseRequested, this, [this](int index) {
        for (CTextDocument* document : Documents()) {
            if (m_tabs->indexOf(document->Editor()) == index) {
                Close(document, true);
                return;
            }
        }
    });
}

CDocumentManager::~CDocumentManager()
{
    // Close needs m_monitor, so the documents go here; left to the QObject destructor, they would
    // be deleted only after the members are gone.
    CloseAll(false);
}

IDocument* CDocumentManager::OpenDocument(const std::wstring& path, int readOnly, int activate)
{
    // A file that cannot be read makes Open throw CWorkError, which passes through to the caller.
    return Open(Q(path), readOnly != 0, activate != 0, {});
}

IStandartDocument* CDocumentManager::GetActiveDocument()
{
    return Active();
}

IStandartDocument* CDocumentManager::FindDocument(const std::wstring& path)
{
    return Find(Q(path));
}

void CDocumentManager::HoldOpenFile(const OpenFileRecord& record)
{
    // Earlier releases are applied first. If a file was released and is now held again, the
    // waiting release would otherwise cancel the new hold later.
    TakeReleases();
    const QString path = NormalPath(Q(record.localPath));
    const auto same = [&](const OpenFileRecord& held) { return NormalPath(Q(held.localPath)) == path; };
    const auto held = std::find_if(m_held.begin(), m_held.end(), same);
    // A file held again takes the new record: its link may name a connection that was renamed meanwhile.
    if (held != m_held.end())
        *held = record;
    else
        m_held.push_back(record);
}

void CDocumentManager::ReleaseOpenFile(const OpenFileRecord& record, int keep)
{
    // Only the queue is touched, under its mutex; m_held and m_released change later in
    // TakeReleases, so a release from another thread does not race with their use.
    QMutexLocker lock(&m_releaseMutex);
    m_pendingReleases.emplace_back(record, keep != 0);
}

void CDocumentManager::ReopenDocument(const std::wstring& path, int readOnly)
{
    TakeReleases();
    const QString normal = NormalPath(Q(path));
    QString link;
    // A released record supplies the link and is used up by this call. Without one, a file that is
    // already open is left alone, and any other opens with no link.
    const auto released = std::find_if(m_released.begin(), m_released.end(), [&](const OpenFileRecord& record) {
        return NormalPath(Q(record.localPath)) == normal;
    });
    if (released != m_released.end()) {
        link = Q(released->link);
        m_released.erase(released);
    } else if (Find(normal)) {
        return;
    }
    Open(normal, readOnly != 0, false, link);
}

std::vector<CTextDocument*> CDocumentManager::Documents() const
{
    // Builds a new list on each call, so a caller may close documents while walking it. The order
    // is that of opening, not that of the tabs.
    std::vector<CTextDocument*> documents;
    for (QObject* child : children()) {
        if (auto* document = dynamic_cast<CTextDocument*>(child))
            documents.push_back(document);
    }
    return documents;
}

CTextDocument* CDocumentManager::Find(const QString& path) const
{
    const QString normal = NormalPath(path);
    for (CTextDocument* document : Documents()) {
        if (document->Path() == normal)
            return document;
    }
    return nullptr;
}

CTextDocument* CDocumentManager::Active() const
{
    for (CTextDocument* document : Documents()) {
        if (document->Editor() == m_tabs->currentWidget())
            return document;
    }
    return nullptr;
}

bool CDocumentManager::Close(CTextDocument* document, bool ask)
{
    if (ask && document->IsModified()) {
        // Brings the tab to the front so that the person sees which document the question is
        // about.
        m_tabs->setCurrentWidget(document->Editor());
        const int answer = ShowBox(QMessageBox::Question, "Quillbrook",
                                   QString("%1 has changes that are not saved. Save them?").arg(document->Path()),
                                   QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_tabs->window());
        // A failed save keeps the tab open just as Cancel does, so the edits are not lost; Discard
        // goes on to close.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !Save(document)))
            return false;
    }
    // The path and the editor are read from the document, so it is deleted last. removeTab does
    // not delete the page; the document's destructor does, and the caller's pointer is invalid
    // afterwards.
    m_monitor->Unwatch(document->Path());
    m_tabs->removeTab(m_tabs->indexOf(document->Editor()));
    delete document;
    return true;
}

bool CDocumentManager::CloseAll(bool ask)
{
    // Stops at the first document the person keeps; those closed before it stay closed.
    for (CTextDocument* document : Documents()) {
        if (!Close(document, ask))
            return false;
    }
    return true;
}

bool CDocumentManager::Save(CTextDocument* document)
{
    QString error;
    if (document->Save(error))
        return true;
    ShowBox(QMessageBox::Warning, "Quillbrook", QString("%1 was not saved: %2").arg(document->Path(), error),
            QMessageBox::Ok, m_tabs->window());
    return false;
}

void CDocumentManager::ReopenWorkspace(const std::vector<OpenFileRecord>& lastRun)
{
    TakeReleases();
    CTextDocument* active = nullptr;
    for (const OpenFileRecord& record : lastRun) {
        const QString path = NormalPath(Q(record.localPath));
        const auto same = [&](const OpenFileRecord& held) { return NormalPath(Q(held.localPath)) == path; };
        // Released files are skipped as well as held ones: they wait for ReopenDocument, which
        // gives them their link.
        if (std::any_of(m_held.begin(), m_held.end(), same) || std::any_of(m_released.begin(), m_released.end(), same))
            continue;
        try {
            CTextDocument* document = Open(path, false, false, Q(record.link));
            QTextCursor cursor = document->Editor()->textCursor();
            // The file may have become shorter since the last run: a stored position of 120 in a
            // text of 50 characters becomes 50, and a negative one becomes 0.
            cursor.setPosition(
                std::clamp(record.cursorPosition, 0, document->Editor()->document()->characterCount() - 1));
            document->Editor()->setTextCursor(cursor);
            if (record.isActive)
                active = document;
        } catch (const QB::Base::CException&) {
            // A file of the last run that is gone now is simply not reopened.
        }
    }
    // Selected after the loop, so the tab that was active last time ends up in front whatever was
    // opened after it.
    if (active)
        m_tabs->setCurrentWidget(active->Editor());
}

std::vector<OpenFileRecord> CDocumentManager::WorkspaceRecords()
{
    TakeReleases();
    std::vector<OpenFileRecord> records;
    CTextDocument* active = Active();
    // Walks the tabs rather than the documents, so the records keep the order the person gave the
    // tabs and the next run reopens them in it.
    for (int index = 0; index < m_tabs->count(); ++index) {
        for (CTextDocument* document : Documents()) {
            if (document->Editor() != m_tabs->widget(index))
                continue;
            OpenFileRecord record;
            record.localPath = document->GetPath();
            record.link = document->GetRemoteLink();
            record.cursorPosition = document->Editor()->textCursor().position();
            record.isActive = document == active;
            records.push_back(record);
        }
    }
    // Adds files that are not open, so they are not lost from the next run. Each path goes in
    // once: the record of an open tab, with its current cursor, wins over a held one, and a held
    // one over a released one.
    for (const auto* kept : {&m_held, &m_released}) {
        for (const OpenFileRecord& record : *kept) {
            const QString path = NormalPath(Q(record.localPath));
            if (std::none_of(records.begin(), records.end(),
                             [&](const OpenFileRecord& open) { return NormalPath(Q(open.localPath)) == path; }))
                records.push_back(record);
        }
    }
    return records;
}

std::vector<OpenFileRecord> CDocumentManager::HeldFiles()
{
    TakeReleases();
    return m_held;
}

void CDocumentManager::OnFileChanged(const QString& path)
{
    // A file that cannot be read, such as one just deleted, leaves the tab showing its last
    // content.
    if (CTextDocument* document = Find(path))
        document->ReloadUnlessModified();
}

CTextDocument* CDocumentManager::Open(const QString& path, bool readOnly, bool activate, const QString& link)
{
    CTextDocument* document = Find(path);
    const bool isNew = !document;
    if (!isNew) {
        // For a file that is already open, the readOnly and link arguments have no effect; only
        // activate does.
        document->ReloadUnlessModified();
    } else {
        // This throws when the file cannot be read, before a tab or a watch exists, so a failed
        // open leaves nothing behind.
        document = new CTextDocument(path, readOnly);
        // Gives the manager ownership and makes the document visible to Documents, and so to Find
        // and Active.
        document->setParent(this);
        document->SetRemoteLink(link.toStdWString());
        const int index = m_tabs->addTab(document->Editor(), TabCaption(QFileInfo(document->Path()).fileName()));
        m_tabs->setTabToolTip(index, PlainToolTip(document->Path()));
        // The document is the context object, so the connection ends with it and the captured
        // pointer is not used after its deletion.
        connect(document->Editor()->document(), &QTextDocument::modificationChanged, document,
                [this, document] { UpdateTitle(document); });
        UpdateTitle(document);
        m_monitor->Watch(document->Path());
        if (m_tabs->count() == 1)
            activate = true;
    }
    if (activate)
        m_tabs->setCurrentWidget(document->Editor());
    // Only a new document is announced: whoever listens connects to its signals once.
    if (isNew) {
        // Comes last, when link, tab and watch are in place for listeners to use. A listener's
        // failure is reported, and the document stays open.
        ReportListenerError(CallGuarded([&] { m_application.sigDocumentOpened(document); }));
    }
    return document;
}

void CDocumentManager::TakeReleases()
{
    std::vector<std::pair<OpenFileRecord, bool>> releases;
    {
        QMutexLocker lock(&m_releaseMutex);
        // Swapping keeps the lock short: the releases are worked through after it is let go, while
        // new ones can already queue.
        releases.swap(m_pendingReleases);
    }
    for (const auto& [record, keep] : releases) {
        const QString path = NormalPath(Q(record.localPath));
        const auto same = [&](const OpenFileRecord& held) { return NormalPath(Q(held.localPath)) == path; };
        const auto held = std::find_if(m_held.begin(), m_held.end(), same);
        // A release for a file that is not held, such as a second release, is ignored.
        if (held == m_held.end())
            continue;
        // The record kept is the one given to HoldOpenFile, not the one in the release, and it is
        // copied because erase invalidates the iterator. Without keep, the file is forgotten.
        OpenFileRecord released = *held;
        m_held.erase(held);
        if (keep)
            m_released.push_back(released);
    }
}

void CDocumentManager::UpdateTitle(CTextDocument* document)
{
    const int index = m_tabs->indexOf(document->Editor());
    if (index < 0)
        return;
    // Builds the whole caption anew each time, so marks never pile up: an edited "a&b.txt" becomes
    // "* a&&b.txt", and a read-only one "a&&b.txt [read-only]".
    QString caption = TabCaption(QFileInfo(document->Path()).fileName());
    if (document->IsReadOnly())
        caption += " [read-only]";
    if (document->IsModified())
        caption = "* " + caption;
    m_tabs->setTabText(index, caption);
}

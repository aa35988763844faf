#pragma once

#include "Host/TextFile.h"

#include "SDK/Document.h"
#include "SDK/DocumentManager.h"
#include "SDK/FileServices.h"

#include <QMutex>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>

#include <memory>
#include <set>
#include <vector>

class QFileSystemWatcher;

class QTabWidget;
class CDocumentManager;
namespace QB::SDK {
class IApplication;
}

/// A local file in an editor tab. A save writes back only what the person changed, in one step: a save that fails
/// keeps the old file. A file whose text the editor cannot give back unchanged opens read-only.
class CTextDocument final : public QObject, public QB::SDK::IStandartDocument {
public:
    /// Throws QB::Base::CWorkError when the file cannot be read.
    CTextDocument(const QString& path, bool readOnly);
    ~CTextDocument() override;

    std::wstring GetPath() override { return m_path.toStdWString(); }
    std::wstring GetRemoteLink() override { return m_link.toStdWString(); }
    void SetRemoteLink(const std::wstring& link) override { m_link = QString::fromStdWString(link); }

    QString Path() const { return m_path; }
    QPlainTextEdit* Editor() const { return m_editor; }
    bool IsModified() const;
    bool IsReadOnly() const { return m_readOnly; }
    /// The text as the editor holds it, line breaks as "\n".
    QString ShownText() const;

    /// Writes the file and fires sigSaved; on failure gives the reason and fires nothing.
    bool Save(QString& error);
    /// Shows the file's content again, unless the person has edits that are not saved. False when it could not be read.
    bool ReloadUnlessModified();

private:
    void Load(const QByteArray& bytes);

    QString m_path;
    QString m_link;
    bool m_requestedReadOnly;
    bool m_readOnly = false;
    CTextFile m_file;
    QPointer<QPlainTextEdit> m_editor;
};

/// The host's watch over open files: a change from outside shows in an unedited tab. Between BeginFileOperation and
/// EndFileUpload a file is left alone, and looked at once at the end.
class CFileMonitor final : public QObject, public QB::SDK::IFileMonitor {
public:
    explicit CFileMonitor(CDocumentManager& documents);

    void BeginFileOperation(const std::wstring& path) override;
    void EndFileUpload(const std::wstring& path) override;

    void Watch(const QString& path);
    void Unwatch(const QString& path);
    /// What the watcher reports for a file that changed.
    void OnChanged(const QString& path);

private:
    CDocumentManager& m_documents;
    QFileSystemWatcher* m_watcher;
    std::multiset<QString> m_busy;
};

/// The editor tabs and the workspace: the files that were open at the end of a run come back at the start of the next,
/// with their links, but for those that the component holds until it releases them.
class CDocumentManager final : public QObject, public QB::SDK::IDocumentManager {
public:
    CDocumentManager(QB::SDK::IApplication& application, QWidget* parent);
    ~CDocumentManager() override;

    QB::SDK::IDocument* OpenDocument(const std::wstring& path, int readOnly, int activate) override;
    QB::SDK::IStandartDocument* GetActiveDocument() override;
    QB::SDK::IStandartDocument* FindDocument(const std::wstring& path) override;
    void HoldOpenFile(const QB::SDK::OpenFileRecord& record) override;
    void ReleaseOpenFile(const QB::SDK::OpenFileRecord& record, int keep) override;
    void ReopenDocument(const std::wstring& path, int readOnly) override;

    QTabWidget* Tabs() const { return m_tabs; }
    CFileMonitor& Monitor() { return *m_monitor; }
    std::vector<CTextDocument*> Documents() const;
    CTextDocument* Find(const QString& path) const;
    CTextDocument* Active() const;

    /// With ask, unsaved edits are offered for saving first; false when the person kept the tab open.
    bool Close(CTextDocument* document, bool ask);
    bool CloseAll(bool ask);
    /// Reports a failure to the person.
    bool Save(CTextDocument* document);

    /// Opens the files of the last run that nobody holds.
    void ReopenWorkspace(const std::vector<QB::SDK::OpenFileRecord>& lastRun);
    /// What to reopen in the next run: the open files, then the held ones and the released ones not reopened.
    std::vector<QB::SDK::OpenFileRecord> WorkspaceRecords();
    /// The files held now, for tests.
    std::vector<QB::SDK::OpenFileRecord> HeldFiles();

    void OnFileChanged(const QString& path);

private:
    CTextDocument* Open(const QString& path, bool readOnly, bool activate, const QString& link);
    void TakeReleases();
    void UpdateTitle(CTextDocument* document);

    QB::SDK::IApplication& m_application;
    QTabWidget* m_tabs;
    std::unique_ptr<CFileMonitor> m_monitor;
    std::vector<QB::SDK::OpenFileRecord> m_held;
    std::vector<QB::SDK::OpenFileRecord> m_released;
    QMutex m_releaseMutex;
    std::vector<std::pair<QB::SDK::OpenFileRecord, bool>> m_pendingReleases;
};

/// The same path as the host keeps it: absolute and cleaned.
QString NormalPath(const QString& path);

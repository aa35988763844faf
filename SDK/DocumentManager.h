#pragma once

#include "SDK/Export.h"

#include "SDK/OpenFileRecord.h"

namespace QB::SDK {

class IDocument;
class IStandartDocument;

/// GUI thread only, but for ReleaseOpenFile.
class QB_EXPORT IDocumentManager {
public:
    /// Opens the file in the editor, or throws.
    virtual IDocument* OpenDocument(const std::wstring& path, int readOnly, int activate) = 0;
    /// Null when there is none.
    virtual IStandartDocument* GetActiveDocument() = 0;
    virtual IStandartDocument* FindDocument(const std::wstring& path) = 0;

    /// Keeps a file of the last run from being reopened, when called during IMainFrame::sigMainFrameCreated. A file
    /// that is still held, or released but not reopened, when the host ends is kept for the next run. Holding a held
    /// file again replaces its record, at any time.
    virtual void HoldOpenFile(const OpenFileRecord& record) = 0;
    /// Ends the hold; the file may then be reopened, unless keep is 0. Any thread, and never waits.
    virtual void ReleaseOpenFile(const OpenFileRecord& record, int keep) = 0;
    /// Opens a released file with its link, once. Throws when it cannot be opened.
    virtual void ReopenDocument(const std::wstring& path, int readOnly) = 0;

protected:
    ~IDocumentManager() = default;
};

} // namespace QB::SDK

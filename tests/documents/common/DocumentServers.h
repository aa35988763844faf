#pragma once

#include "../../remote/connection/ConnectionFixture.h"

#include "../../core/questions/DialogDriver.h"

#include "tests/support/ssh/SshServer.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

/// The kinds of server that a remote document is saved to and checked against.
enum class EDocumentServer { Ftp, Ftps, Sftp };

/// For the names of the test cases.
std::string DocumentServerName(const testing::TestParamInfo<EDocumentServer>& info);

/// One server of any of those kinds behind the few calls that the document tests make, with a folder on this disk
/// behind it.
class CTextDocument;

/// Clicks the button with the caption in the next modal dialog, ticking its check box first when asked to.
CDialogDriver Answer(const QString& caption, bool tickBox = false);

class CDocumentServer {
public:
    virtual ~CDocumentServer() = default;

    /// A record as the connection dialog stores it, with its mirror in the given folder.
    virtual CConnectionRecord Record(const QString& mirror) const = 0;
    /// The name of the connection in the tree.
    virtual std::wstring Name() const = 0;
    virtual QString DiskPath(const QString& relative) const = 0;
    /// Empty for a file that is not there.
    virtual QByteArray Read(const QString& relative) const = 0;
    virtual bool Write(const QString& relative, const QByteArray& data) const = 0;
    /// Ends every session, as a server does that closes idle connections, and says how many there were; new ones are
    /// taken.
    virtual size_t EndSessions() = 0;
};

/// The real component inside the host with one stored connection to a real server of the test's kind: ProFTPD in the
/// clear or over explicit TLS, or OpenSSH.
class CDocumentServerTest : public CConnectionTest, public testing::WithParamInterface<EDocumentServer> {
protected:
    void SetUp() override;
    std::unique_ptr<CFtpTestServer> MakeServer() override;

    /// Stores the one connection, with its mirror below the test's folder, and starts the component.
    void StartWithTheConnection();
    QString Mirror() const { return m_local.filePath("mirror"); }
    /// Opens the remote file of the folder's child and waits until its editor tab is there with its link.
    CTextDocument* OpenRemote(CFSTreeItem* folder, const std::wstring& name);
    /// Types at the end of the document's editor and saves it with the host's own save.
    void TypeAndSave(CTextDocument* document, const QString& text);

    std::unique_ptr<CDocumentServer> m_remote;

private:
    CSshServer m_ssh;
};

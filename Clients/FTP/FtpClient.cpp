#include "Clients/FTP/FtpHandle.h"

#include "Clients/DownloadTarget.h"
#include "Clients/RemotePaths.h"
#include "Clients/TransferProgress.h"
#include "Lib/Strings.h"

#include <QIODevice>
#include <QUrl>

#include <mutex>

#include <netinet/in.h>
#include <sys/socket.h>

using namespace QB::SDK;

namespace {

void InitialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl before 8.9 does not shut TLS down on a data connection. Over TLS 1.3 the server may then drop the end of an
// upload while libcurl reports success, so the older ones are kept to TLS 1.2.
bool NeedsTls12Limit()
{
    constexpr unsigned kFirstWithDataShutdown = 0x080900;
    return curl_version_info(CURLVERSION_NOW)->version_num < kFirstWithDataShutdown;
}

CFtpClient::ETlsMode TlsModeOf(const std::wstring& ftpType)
{
    if (ftpType == Value::kSslExplicit)
        return CFtpClient::TlsSslExplicit;
    if (ftpType == Value::kTlsExplicit)
        return CFtpClient::TlsTlsExplicit;
    if (ftpType == Value::kSslImplicit)
        return CFtpClient::TlsSslImplicit;
    return CFtpClient::TlsNone;
}

curl_socket_t OpenCountedSocket(void* counted, curlsocktype /*purpose*/, curl_sockaddr* address)
{
    int port = -1;
    if (address->family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_port);
    else if (address->family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_port);
    // A data connection to the same port of another address would be counted as well, which costs only a command.
    auto* const control = static_cast<SControlConnections*>(counted);
    if (port == control->port)
        ++control->opened;
    return ::socket(address->family, address->socktype, address->protocol);
}

} // namespace

CFtpClient::CFtpClient(QB::Explorer::IClientOwner* owner)
    : CClientBase(owner, {/*stopCancelsBatch*/ false, /*checksSourceFirst*/ true, /*goesOnWithoutFolder*/ true,
                          /*fewestConfirmedByListing*/ 3})
{
    InitialiseCurlOnce();
}

CFtpClient::~CFtpClient() = default;

bool CFtpClient::OpenConnection(const CConnectionRecord& record)
{
    m_handle = std::make_unique<SHandle>();
    m_handle->curl.reset(curl_easy_init());
    m_handle->multi.reset(curl_multi_init());
    m_listingMode = EListingMode::Unknown;
    m_quiet = false;

    m_tlsMode = TlsModeOf(record.GetProperty(Key::kFtpType));
    const wchar_t* const scheme = m_tlsMode == TlsSslImplicit ? L"ftps://" : L"ftp://";
    m_server = CServerParams(scheme + record.GetProperty(Key::kHostName) + L':' + record.GetProperty(Key::kPortNumber),
                             record);
    if (!m_handle->curl || !m_handle->multi) {
        LogError(FromEncoded8Bit(curl_easy_strerror(CURLE_FAILED_INIT), kLocal8Bit));
        return false;
    }

    ResetHandle();
    Log(L"Connecting to " + m_server.host, LevelNote);
    // Lists the login folder, which proves the login and the data connections alike.
    if (Perform() != CURLE_OK) {
        LogError(LastError());
        return false;
    }
    // The port that libcurl has connected to, also where the connection names none.
    long port = -1;
    curl_easy_getinfo(m_handle->curl.get(), CURLINFO_PRIMARY_PORT, &port);
    m_handle->control.port = static_cast<int>(port);
    Log(L"Success", LevelSuccess);
    return true;
}

void CFtpClient::CloseConnection()
{
    m_handle.reset();
}

bool CFtpClient::HasSession() const
{
    return m_handle && m_handle->curl;
}

void CFtpClient::ResetHandle()
{
    CURL* const curl = m_handle->curl.get();
    curl_easy_reset(curl);
    m_handle->commands.reset();
    curl_easy_setopt(curl, CURLOPT_URL, ToEncoded8Bit(m_server.host, kUtf8).c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, ToEncoded8Bit(m_server.user, kUtf8).c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, ToEncoded8Bit(m_server.password, kUtf8).c_str());
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    // Signals would reach the host's threads; and libcurl's resolver then cannot time out, which it need not here.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CFtpClient::OnHeaderData);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &OpenCountedSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &m_handle->control);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CFtpClient::OnListingData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // Called at least once a second, also while nothing arrives, so that a client that is given up stops waiting.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CFtpClient::OnTransferProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // Each command names its path from the root, so libcurl's own changes of folder are neither needed nor wanted: it
    // would not know of the folder that a listing has entered.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 0L);
    // No wait on a server that has gone silent lasts for ever: not a connect, not a reply, not a data connection.
    const long limit = StallLimit();
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limit);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, limit);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limit);

    if (m_tlsMode == TlsNone)
        return;
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (m_tlsMode == TlsTlsExplicit) {
        curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
        curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_ALLOW_BEAST | CURLSSLOPT_NO_REVOKE));
    }
    if (NeedsTls12Limit())
        curl_easy_setopt(curl, CURLOPT_SSLVERSION,
                         static_cast<long>(CURL_SSLVERSION_TLSv1) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    // libcurl hands OpenSSL its own bundle, which would hide the variable that OpenSSL itself honours.
    const QByteArray authorities = qgetenv("SSL_CERT_FILE");
    if (!authorities.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, authorities.constData());
}

std::string CFtpClient::UrlOf(const std::wstring& path) const
{
    // "%2F" makes the path absolute: a URL's path is otherwise taken from the login folder. Each segment is encoded,
    // since libcurl reads "#", "?" and "%" in a URL as anything but part of a name.
    QByteArray url = QUrl::toPercentEncoding(ToQString(m_server.host), ":/[]@");
    url += "/%2F";
    const QStringList segments = ToQString(CleanRemotePath(path)).split('/', Qt::SkipEmptyParts);
    url += QUrl::toPercentEncoding(segments.join('/'), "/");
    return url.toStdString();
}

int CFtpClient::Perform()
{
    // libcurl's own loop waits up to a second for a socket that it does not watch: the data connection that it has
    // just begun to open after a passive reply. Its progress goes on at once when the loop looks again a moment later.
    constexpr int kMostWaitMs = 5;
    CURL* const curl = m_handle->curl.get();
    CURLM* const multi = m_handle->multi.get();
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return m_handle->result = CURLE_FAILED_INIT;
    int running = 1;
    CURLMcode status = CURLM_OK;
    while (status == CURLM_OK) {
        status = curl_multi_perform(multi, &running);
        if (status != CURLM_OK || running == 0)
            break;
        status = curl_multi_poll(multi, nullptr, 0, kMostWaitMs, nullptr);
    }
    m_handle->result = status == CURLM_OK ? CURLE_OK : CURLE_RECV_ERROR;
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            m_handle->result = message->data.result;
    }
    // Once the handle has left the multi handle, libcurl no longer tells which connection the request left behind.
    // That connection then waits in the multi handle's cache, which only this client's next request touches.
    m_handle->leftSocket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &m_handle->leftSocket) != CURLE_OK)
        m_handle->leftSocket = CURL_SOCKET_BAD;
    curl_multi_remove_handle(multi, curl);
    return m_handle->result;
}

void CFtpClient::DropConnection()
{
    // libcurl keeps the control connection of a transfer that it abandoned while the server's reply was still to
    // come, and would read that reply as the answer to the next command. A connection that has been shut down is found
    // dead by the next request, which makes a new one without a word to the old.
    const curl_socket_t socket = std::exchange(m_handle->leftSocket, CURL_SOCKET_BAD);
    if (socket != CURL_SOCKET_BAD)
        ::shutdown(socket, SHUT_RDWR);
}

std::wstring CFtpClient::LastError() const
{
    return FromEncoded8Bit(curl_easy_strerror(m_handle->result), kLocal8Bit);
}

bool CFtpClient::SendCommands(const std::vector<std::wstring>& commands, bool withoutBody)
{
    curl_slist* list = nullptr;
    for (const std::wstring& command : commands) {
        curl_slist* const longer = curl_slist_append(list, ToEncoded8Bit(command, kUtf8).c_str());
        if (!longer) {
            curl_slist_free_all(list);
            m_handle->result = CURLE_OUT_OF_MEMORY;
            return false;
        }
        list = longer;
    }
    m_handle->commands.reset(list);
    CURL* const curl = m_handle->curl.get();
    curl_easy_setopt(curl, CURLOPT_QUOTE, list);
    if (withoutBody)
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    return Perform() == CURLE_OK;
}

bool CFtpClient::IsSendable(const std::wstring& path, const std::wstring& failure, const std::wstring& failurePath)
{
    if (path.find_first_of(std::wstring(L"\r\n\0", 3)) == std::wstring::npos)
        return true;
    LogError(failure, failurePath);
    return false;
}

size_t CFtpClient::OnHeaderData(char* /*data*/, size_t size, size_t count, void* /*client*/)
{
    return size * count;
}

size_t CFtpClient::OnListingData(char* data, size_t size, size_t count, void* client)
{
    // Also the listings that libcurl makes by itself arrive here, and are dropped.
    if (static_cast<CFtpClient*>(client)->m_handle->holdsListing)
        AppendToSharedListing(data, size * count);
    return size * count;
}

size_t CFtpClient::WriteToDevice(char* data, size_t size, size_t count, void* target)
{
    // Taking less than all makes libcurl end the request with a write error.
    const size_t bytes = size * count;
    return static_cast<CDownloadTarget*>(target)->Write(data, static_cast<qint64>(bytes)) ? bytes : 0;
}

size_t CFtpClient::ReadFromDevice(char* buffer, size_t size, size_t count, void* file)
{
    const size_t wanted = size * count;
    const qint64 read = static_cast<QIODevice*>(file)->read(buffer, static_cast<qint64>(wanted));
    // More than was asked for is libcurl's read error; its abort code would pass for a cancel.
    return read < 0 ? wanted + 1 : static_cast<size_t>(read);
}

size_t CFtpClient::ReadNothing(char* /*buffer*/, size_t /*size*/, size_t /*count*/, void* /*unused*/)
{
    return 0;
}

int CFtpClient::OnTransferProgress(void* client, std::int64_t downloadTotal, std::int64_t downloaded,
                                   std::int64_t uploadTotal, std::int64_t uploaded)
{
    constexpr int kAbort = 1;
    auto* const self = static_cast<CFtpClient*>(client);
    if (self->IsAbandoned())
        return kAbort;
    if (!self->m_progress)
        return 0;
    if (self->IsStopped())
        return kAbort;
    if (uploadTotal > 0)
        self->m_progress->Report(uploaded, uploadTotal);
    else
        self->m_progress->Report(downloaded, downloadTotal > 0 ? downloadTotal : self->m_knownSize);
    return 0;
}

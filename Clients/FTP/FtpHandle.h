#pragma once

// Only the FTP client's own sources include this, since it brings libcurl's headers.

#include "Clients/FTP/FtpClient.h"

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <type_traits>

static_assert(std::is_same_v<curl_off_t, std::int64_t>, "the progress callback is declared with 64-bit counts");

/// How many connections to the server's own port libcurl has opened: each is a new control connection, since no data
/// connection goes to that port.
struct SControlConnections {
    int port = -1;
    unsigned opened = 0;
};

/// The libcurl side of one connection. libcurl keeps the control connection in the easy handle, from one request to
/// the next, and opens a new one by itself when the old one has gone.
struct CFtpClient::SHandle {
    struct SCleanup {
        void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };

    std::unique_ptr<CURL, SCleanup> curl;
    struct SMultiCleanup {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    /// Runs each request of the handle, and keeps its connections from one request to the next. It goes first.
    std::unique_ptr<CURLM, SMultiCleanup> multi;
    CURLcode result = CURLE_OK;
    SControlConnections control;
    /// The control connection that the last request left open, until the next request may have closed it.
    curl_socket_t leftSocket = CURL_SOCKET_BAD;
    /// Set while this client collects the process-wide listing.
    bool holdsListing = false;
    /// The quote commands of the request in hand; libcurl reads them while it performs.
    std::unique_ptr<curl_slist, SCleanup> commands;
};

/// The bytes of the listing in progress, which one client at a time collects; see ListFolder.
void AppendToSharedListing(const char* data, size_t size);

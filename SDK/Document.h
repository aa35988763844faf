#pragma once

#include "SDK/Export.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace QB::SDK {

/// An open document. It goes when its tab is closed, which can happen whenever the event loop runs.
class QB_EXPORT IDocument {
public:
    virtual ~IDocument() = default;

    /// Fires after each save that succeeded.
    boost::signals2::signal<void(IDocument*)> sigSaved;
};

/// A document that is a file on the local disk.
class QB_EXPORT IStandartDocument : public IDocument {
public:
    virtual std::wstring GetPath() = 0;
    /// Where the file came from; empty for a local one. The link stays with the document from one run to the next.
    virtual std::wstring GetRemoteLink() = 0;
    virtual void SetRemoteLink(const std::wstring& link) = 0;
};

} // namespace QB::SDK

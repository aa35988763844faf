#pragma once

#include "SDK/Export.h"

#include <QIcon>

#include <boost/signals2/signal.hpp>

#include <string>

namespace QB::SDK {

/// Images by name. A plug-in brings its own as the Qt resources ":/images/NAME.svg". GUI thread only.
class QB_EXPORT IImageList {
public:
    /// A null icon for an unknown or empty name.
    virtual QIcon GetIcon(const std::wstring& name) = 0;

    /// Fires when icons that were handed out should be asked for again.
    boost::signals2::signal<void()> sigImagesChanged;

protected:
    ~IImageList() = default;
};

} // namespace QB::SDK

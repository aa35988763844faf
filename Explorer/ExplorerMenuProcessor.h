#pragma once

class QMenu;
class QPoint;
class QWidget;

namespace QB::Explorer {

/// Runs a context menu that a file system built for a view. GUI thread.
class IExplorerMenuProcessor {
public:
    virtual void ProcessContextMenu(QMenu* menu, QWidget* widget, const QPoint& point) = 0;

protected:
    ~IExplorerMenuProcessor() = default;
};

} // namespace QB::Explorer

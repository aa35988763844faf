#pragma once

#include <QString>

/// What a node is sorted by, gathered once so that a sort of many rows asks each node only once.
struct SSortKey {
    int itemType = 0;
    QString name;
    QString extension;
    qint64 size = 0;
    /// Milliseconds since the epoch, the lowest value for no time, so that comparing two costs no time zone lookup.
    qint64 modified = 0;
};

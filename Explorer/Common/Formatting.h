#pragma once

#include <QDateTime>
#include <QString>

/// 512 gives "512 bytes" and 1536 gives "1.50 Kb (1 536 bytes)".
QString FormatSize(qint64 size);
/// As "31.12.2024, 23:59:00"; empty for an invalid time.
QString FormatDateTime(const QDateTime& time);
/// As "31.12.24, 23:59:00".
QString FormatShortDateTime(const QDateTime& time);

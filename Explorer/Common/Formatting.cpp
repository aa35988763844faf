/*
 * Turns sizes and times into display text.
 */
#include "Explorer/Common/Formatting.h"

namespace {

QString GroupDigits(qint64 number)
{
    QString digits = QString::number(number);
    const int first = number < 0 ? 1 : 0;
    // Working from the right keeps the remaining positions valid: 1234567 gets blanks at 4 and
    // then 1, giving "1 234 567". The lower bound stops "-123" from becoming "- 123".
    for (int position = digits.size() - 3; position > first; position -= 3)
        digits.insert(position, ' ');
    return digits;
}

} // namespace

QString FormatSize(qint64 size)
{
    QString bytes = GroupDigits(size) + " bytes";
    qint64 unitSize = 1024;
    for (const char* unit : {"Kb", "Mb", "Gb", "Tb"}) {
        // The upper bound is exclusive, so 1048576 becomes "1.00 Mb". Sizes below 1024, or from
        // 1024 Tb up, match no unit and stay in bytes.
        if (size >= unitSize && size < unitSize * 1024) {
            const double value = static_cast<double>(size) / static_cast<double>(unitSize);
            return QString("%1 %2 (%3)").arg(QString::number(value, 'f', 2), unit, bytes);
        }
        unitSize *= 1024;
    }
    return bytes;
}

QString FormatDateTime(const QDateTime& time)
{
    return time.toString("dd.MM.yyyy, hh:mm:ss");
}

QString FormatShortDateTime(const QDateTime& time)
{
    return time.toString("dd.MM.yy, hh:mm:ss");
}

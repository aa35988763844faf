#include "Clients/FTP/FtpListing.h"

#include "Explorer/Common/Permissions.h"
#include "Lib/Strings.h"

namespace {

/// 1 to 12 for the English abbreviation of a month in any letter case, 0 for anything else. Listings name months in
/// English whatever the language of either system.
int MonthNumber(const QString& text)
{
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    if (text.size() != 3)
        return 0;
    const QString lower = text.toLower();
    for (int month = 0; month < 12; ++month) {
        if (lower == QLatin1String(kMonths[month]))
            return month + 1;
    }
    return 0;
}

/// The number that the digits from..from+count stand for, or -1.
int ReadDigits(const QString& text, int from, int count)
{
    if (from < 0 || count <= 0 || from + count > text.size())
        return -1;
    int number = 0;
    for (int i = from; i < from + count; ++i) {
        if (!text[i].isDigit() || text[i].unicode() > '9')
            return -1;
        number = number * 10 + (text[i].unicode() - '0');
    }
    return number;
}

/// A whole number of one or two digits, as ls writes a day or an hour; -1 for anything else.
int ReadSmallNumber(const QString& text)
{
    return text.isEmpty() || text.size() > 2 ? -1 : ReadDigits(text, 0, text.size());
}

/// Null unless every part was read.
QDateTime MakeTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    if (year < 0)
        return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

bool IsBlank(QChar character)
{
    return character == ' ' || character == '\t';
}

/// The position of the first character after the blanks that follow from.
int SkipBlanks(const QString& line, int from)
{
    while (from < line.size() && IsBlank(line[from]))
        ++from;
    return from;
}

int SkipWord(const QString& line, int from)
{
    while (from < line.size() && !IsBlank(line[from]))
        ++from;
    return from;
}

/// Splits off count words; afterwards from stands at the first character of what follows them and their blanks.
bool TakeWords(const QString& line, int& from, int count, QStringList& words)
{
    for (int word = 0; word < count; ++word) {
        from = SkipBlanks(line, from);
        const int end = SkipWord(line, from);
        if (end == from)
            return false;
        words.append(line.mid(from, end - from));
        from = end;
    }
    return true;
}

bool IsDotName(const QString& name)
{
    return name == "." || name == "..";
}

qint64 ReadSize(const QString& text)
{
    bool isNumber = false;
    const qint64 size = text.toLongLong(&isNumber, 10);
    return isNumber && size >= 0 ? size : 0;
}

/// A time of MLSD, whose seconds may have a fraction. It is kept as the server gives it.
QDateTime ReadMlsdTime(const QString& text)
{
    constexpr int kWholeSeconds = 14;
    const QString fraction = text.mid(kWholeSeconds);
    if (text.size() < kWholeSeconds ||
        (!fraction.isEmpty() && (fraction.size() < 2 || fraction[0] != '.' || !IsNumberText(fraction.mid(1)))))
        return {};
    return MakeTime(ReadDigits(text, 0, 4), ReadDigits(text, 4, 2), ReadDigits(text, 6, 2), ReadDigits(text, 8, 2),
                    ReadDigits(text, 10, 2), ReadDigits(text, 12, 2));
}

QDateTime ReadUnixTime(const QString& month, const QString& day, const QString& timeOrYear, const QDateTime& now)
{
    const int monthNumber = MonthNumber(month);
    const int dayNumber = ReadSmallNumber(day);
    const int colon = timeOrYear.indexOf(':');
    if (colon < 0)
        return timeOrYear.size() == 4 ? MakeTime(ReadDigits(timeOrYear, 0, 4), monthNumber, dayNumber) : QDateTime();

    const int hour = ReadSmallNumber(timeOrYear.left(colon));
    const int minute = timeOrYear.size() - colon == 3 ? ReadDigits(timeOrYear, colon + 1, 2) : -1;
    QDateTime time = MakeTime(now.date().year(), monthNumber, dayNumber, hour, minute);
    // Without a year, ls shows the last half year; a server a few hours ahead of this clock must not lose a year.
    if (time.isValid() && time > now.addDays(1))
        time = MakeTime(now.date().year() - 1, monthNumber, dayNumber, hour, minute);
    return time;
}

/// A word of a line: where it starts and where it ends.
struct SWord {
    int start;
    int end;
};

/// The size and the date of a long-listing line, and where the date ends.
struct SUnixDate {
    QString size;
    QString first;
    QString second;
    QString third;
    bool numeric = false;
    int end = 0;
};

bool IsDigits(const QString& text, int from, int count)
{
    if (from < 0 || count <= 0 || from + count > text.size())
        return false;
    for (int i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

bool IsSizeWord(const QString& word)
{
    return IsDigits(word, 0, word.size());
}

/// Three letters, as a month is written; an unknown one still shapes a date, which is then not read.
bool IsMonthWord(const QString& word)
{
    return word.size() == 3 && word[0].isLetter() && word[1].isLetter() && word[2].isLetter();
}

bool IsDayWord(const QString& word)
{
    return (word.size() == 1 || word.size() == 2) && IsDigits(word, 0, word.size());
}

/// A time of day, or four characters where a year stands.
bool IsTimeOrYearWord(const QString& word)
{
    return word.contains(':') || word.size() == 4;
}

/// 2012-02-07, as some servers write the date.
bool IsNumericDateWord(const QString& word)
{
    return word.size() == 10 && word[4] == '-' && word[7] == '-' && IsDigits(word, 0, 4) && IsDigits(word, 5, 2) &&
           IsDigits(word, 8, 2);
}

bool IsClockWord(const QString& word)
{
    const int colon = word.indexOf(':');
    return (colon == 1 || colon == 2) && word.size() == colon + 3 && IsDigits(word, 0, colon) &&
           IsDigits(word, colon + 1, 2);
}

/// Finds, after the permissions, the first number that a date follows: a month, a day and a time or a year, or a
/// numeric date and a time.
bool FindUnixDate(const QString& line, SUnixDate& date)
{
    constexpr int kWordsOfADate = 4;
    std::vector<SWord> words;
    int position = 0;
    const auto wordText = [&](size_t index) {
        return line.mid(words[index].start, words[index].end - words[index].start);
    };
    // Words are split off only as far as the search needs them, so that a long name costs nothing more.
    for (size_t first = 1;; ++first) {
        while (words.size() < first + kWordsOfADate) {
            const int start = SkipBlanks(line, position);
            const int end = SkipWord(line, start);
            if (end == start)
                return false;
            words.push_back({start, end});
            position = end;
        }
        const QString size = wordText(first);
        if (!IsSizeWord(size))
            continue;
        const QString one = wordText(first + 1);
        const QString two = wordText(first + 2);
        if (IsNumericDateWord(one) && IsClockWord(two)) {
            date = {size, one, two, {}, true, words[first + 2].end};
            return true;
        }
        const QString three = wordText(first + 3);
        if (IsMonthWord(one) && IsDayWord(two) && IsTimeOrYearWord(three)) {
            date = {size, one, two, three, false, words[first + 3].end};
            return true;
        }
    }
}

QDateTime ReadNumericTime(const QString& day, const QString& clock)
{
    const int colon = clock.indexOf(':');
    return MakeTime(ReadDigits(day, 0, 4), ReadDigits(day, 5, 2), ReadDigits(day, 8, 2), ReadDigits(clock, 0, colon),
                    ReadDigits(clock, colon + 1, 2));
}

QDate ReadDosDate(const QString& text)
{
    const QStringList parts = text.split('-');
    if (parts.size() != 3 || parts[0].size() != 2 || parts[1].size() != 2 ||
        (parts[2].size() != 2 && parts[2].size() != 4))
        return {};
    const int year = ReadDigits(parts[2], 0, parts[2].size());
    // Two digits stand for 1970 to 2069, as the servers that write them mean them.
    constexpr int kFirstYearOfTheCentury = 70;
    int century = 0;
    if (parts[2].size() == 2 && year >= 0)
        century = year >= kFirstYearOfTheCentury ? 1900 : 2000;
    return MakeTime(century + year, ReadDigits(parts[0], 0, 2), ReadDigits(parts[1], 0, 2)).date();
}

} // namespace

bool IsNumberText(const QString& text)
{
    if (text.isEmpty() || !text[0].isDigit())
        return false;
    for (const QChar character : text) {
        if (!character.isDigit() && character != '.')
            return false;
    }
    return true;
}

ELineKind ParseMlsdLine(const QString& line, CFileData& entry, bool* isClosed)
{
    // The name may hold blanks and ";", so it is all that follows the blank after the facts.
    const int blank = line.indexOf(' ');
    if (blank < 0)
        return ELineKind::NotAnEntry;
    const QString name = line.mid(blank + 1);
    if (name.isEmpty() || IsDotName(name))
        return ELineKind::Dropped;

    QString type;
    QString size;
    QString modify;
    QString unixMode;
    QString perm;
    bool hasType = false;
    bool hasMode = false;
    bool hasPerm = false;
    for (const QString& fact : line.left(blank).split(';', Qt::SkipEmptyParts)) {
        const int equals = fact.indexOf('=');
        if (equals < 0)
            continue;
        const QString key = fact.left(equals).toLower();
        const QString value = fact.mid(equals + 1);
        if (key == "type") {
            type = value.toLower();
            hasType = true;
        } else if (key == "size") {
            size = value;
        } else if (key == "modify") {
            modify = value;
        } else if (key == "unix.mode") {
            unixMode = value;
            hasMode = true;
        } else if (key == "perm") {
            perm = value;
            hasPerm = true;
        }
    }
    if (!hasType)
        return ELineKind::NotAnEntry;
    // The listed folder itself and its parent.
    if (type == "cdir" || type == "pdir")
        return ELineKind::Dropped;

    entry.name = ToWString(name);
    entry.isFolder = type == "dir";
    entry.size = ReadSize(size);
    entry.modified = ReadMlsdTime(modify);
    // "e" is the right to enter a folder. ProFTPD, told to show links as what they point to, gives a link to a folder
    // the rights of the link itself, which lack it.
    if (isClosed)
        *isClosed = entry.isFolder && hasPerm && !perm.contains('e');
    if (hasMode)
        entry.permissions = ModeToPermissions(unixMode.toInt(nullptr, 10), entry.isFolder, 10);
    else if (hasPerm)
        entry.permissions = ToWString(perm);
    else
        entry.permissions = kNoPermissions;
    return ELineKind::Entry;
}

ELineKind ParseDosLine(const QString& line, CFileData& entry)
{
    int position = 0;
    QStringList words;
    if (!TakeWords(line, position, 3, words))
        return ELineKind::NotAnEntry;
    // Names keep their blanks; only the run of blanks that pads the column before the name goes.
    const QString name = line.mid(SkipBlanks(line, position));
    if (name.isEmpty() || IsDotName(name))
        return ELineKind::Dropped;

    entry.name = ToWString(name);
    entry.isFolder = words[2].compare("<DIR>", Qt::CaseInsensitive) == 0;
    entry.size = entry.isFolder ? 0 : ReadSize(words[2]);
    entry.modified = ReadDosDate(words[0]).startOfDay();
    entry.permissions = kNoPermissions;
    return ELineKind::Entry;
}

ELineKind ParseUnixLine(const QString& line, CFileData& entry, const QDateTime& now)
{
    // Servers differ in the columns before the size (no group, a group with a blank, a link count run into the
    // permissions), so the size and the date are found by their shape, the first such run from the left.
    SUnixDate date;
    if (!FindUnixDate(line, date))
        return ELineKind::NotAnEntry;
    // The name begins after the one blank that follows the date: blanks of its own, leading ones too, are kept.
    QString name = line.mid(date.end + 1);
    if (date.end >= line.size() || name.isEmpty())
        return ELineKind::NotAnEntry;

    const bool isLink = line.startsWith('l');
    if (isLink) {
        const int arrow = name.indexOf(" -> ");
        if (arrow >= 0)
            name.truncate(arrow);
    }
    if (name.isEmpty() || IsDotName(name))
        return ELineKind::Dropped;

    entry.name = ToWString(name);
    entry.isFolder = line.startsWith('d');
    entry.permissions = ToWString(line.left(10));
    entry.size = ReadSize(date.size);
    entry.modified = date.numeric ? ReadNumericTime(date.first, date.second)
                                  : ReadUnixTime(date.first, date.second, date.third, now);
    return ELineKind::Entry;
}

void ParseListing(const QString& text, EListingMode mode, const std::wstring& folder,
                  QB::Explorer::IFilesDataArray& out, const std::function<void(const std::wstring&)>& reportLine,
                  const QDateTime& now, std::set<std::wstring>* closedFolders)
{
    const std::wstring prefix = folder + L'/';
    const auto parseLine = [&](const QString& line) {
        CFileData entry;
        ELineKind kind;
        bool isClosed = false;
        if (mode == EListingMode::Mlsd)
            kind = ParseMlsdLine(line, entry, &isClosed);
        else if (IsNumberText(line.left(1)))
            kind = ParseDosLine(line, entry);
        else
            kind = ParseUnixLine(line, entry, now);

        if (kind == ELineKind::Entry) {
            if (isClosed && closedFolders)
                closedFolders->insert(entry.name);
            entry.path = prefix + entry.name;
            out.Add(std::move(entry));
        } else if (kind == ELineKind::NotAnEntry && mode != EListingMode::Mlsd && !line.isEmpty()) {
            reportLine(ToWString(line));
        }
    };

    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QString line = text.mid(start, end - start);
        line.remove('\r');
        parseLine(line);
        start = end + 1;
    }
}

#include "Clients/FTP/FtpListing.h"

#include "Explorer/Common/Permissions.h"
#include "Lib/Strings.h"

#include <QLocale>

namespace {

const QLocale& English()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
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
    QString whole = text.left(kWholeSeconds);
    const QString fraction = text.mid(kWholeSeconds);
    if (!fraction.isEmpty() && (fraction.size() < 2 || fraction[0] != '.' || !IsNumberText(fraction.mid(1))))
        return {};
    return English().toDateTime(whole, "yyyyMMddhhmmss");
}

QDateTime ReadUnixTime(const QString& month, const QString& day, const QString& timeOrYear, const QDateTime& now)
{
    const QString date = month + ' ' + day;
    if (!timeOrYear.contains(':'))
        return English().toDateTime(date + ' ' + timeOrYear, "MMM d yyyy");

    const int year = now.date().year();
    QDateTime time = English().toDateTime(date + ' ' + timeOrYear + ' ' + QString::number(year), "MMM d h:mm yyyy");
    // Without a year, ls shows the last half year; a server a few hours ahead of this clock must not lose a year.
    if (time.isValid() && time > now.addDays(1))
        time = time.addYears(-1);
    return time;
}

QDate ReadDosDate(const QString& text)
{
    const QStringList parts = text.split('-');
    if (parts.size() != 3)
        return {};
    QString year = parts[2];
    if (year.size() == 2)
        year.prepend("20");
    return English().toDate(parts[0] + '-' + parts[1] + '-' + year, "MM-dd-yyyy");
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

ELineKind ParseMlsdLine(const QString& line, CFileData& entry)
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
    // Names keep their blanks, at the start as well; only the one blank or the run of them before it goes.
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
    constexpr int kFields = 8;
    int position = 0;
    QStringList fields;
    if (!TakeWords(line, position, kFields, fields))
        return ELineKind::NotAnEntry;
    QString name = line.mid(SkipBlanks(line, position));
    if (name.isEmpty())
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
    entry.size = ReadSize(fields[4]);
    entry.modified = ReadUnixTime(fields[5], fields[6], fields[7], now);
    return ELineKind::Entry;
}

void ParseListing(const QString& text, EListingMode mode, const std::wstring& folder,
                  QB::Explorer::IFilesDataArray& out, const std::function<void(const std::wstring&)>& reportLine,
                  const QDateTime& now)
{
    const std::wstring prefix = folder + L'/';
    const auto parseLine = [&](const QString& line) {
        CFileData entry;
        ELineKind kind;
        if (mode == EListingMode::Mlsd)
            kind = ParseMlsdLine(line, entry);
        else if (IsNumberText(line.left(1)))
            kind = ParseDosLine(line, entry);
        else
            kind = ParseUnixLine(line, entry, now);

        if (kind == ELineKind::Entry) {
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

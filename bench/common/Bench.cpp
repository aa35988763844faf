#include "bench/common/Bench.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>

void Check(bool condition, const QString& message)
{
    if (!condition)
        throw CBenchFailure(message);
}

namespace {

constexpr int kNameWidth = 44;
constexpr int kFigureWidth = 13;
constexpr double kMiB = 1024.0 * 1024.0;

void PrintRow(const QString& name, const QString& ours, const QString& reference, const QString& ratio,
              const QString& limit, const QString& verdict)
{
    const QString text = name.leftJustified(kNameWidth) + ' ' + ours.rightJustified(kFigureWidth) + ' ' +
                         reference.rightJustified(kFigureWidth) + ' ' + ratio.rightJustified(kFigureWidth - 4) + "  " +
                         limit.leftJustified(kFigureWidth) + ' ' + verdict;
    std::printf("%s\n", qPrintable(text.trimmed()));
    std::fflush(stdout);
}

/// One field of /proc/self/status in bytes, or -1.
double StatusField(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            const QList<QByteArray> words = line.simplified().split(' ');
            return words.size() >= 2 ? words[1].toDouble() * 1024 : -1;
        }
    }
    return -1;
}

} // namespace

void CBenchReport::PrintHeading()
{
    PrintRow("measurement", "ours", "reference", "ratio", "limit", "result");
}

void CBenchReport::Print(const SBenchLine& line)
{
    const QString verdict = !line.judged ? QString("-") : line.ok ? QString("ok") : QString("SHORT");
    PrintRow(line.name, line.ours, line.reference, line.ratio, line.limit, verdict);
    if (line.judged && !line.ok)
        m_anyShort = true;
}

void CBenchReport::PrintFailure(const QString& name, const QString& reason)
{
    PrintRow(name, "-", "-", "-", "-", "SHORT (" + reason + ")");
    m_anyShort = true;
}

void CBenchReport::PrintMissing(const QString& name, const QString& reason)
{
    PrintRow(name, "-", "-", "-", "-", "missing (" + reason + ")");
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Largest(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

std::vector<double> InterleavedMedians(int rounds, const std::vector<std::function<double()>>& samples)
{
    std::vector<std::vector<double>> results(samples.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t index = 0; index < samples.size(); ++index)
            results[index].push_back(samples[index]());
    }
    std::vector<double> medians;
    for (const std::vector<double>& values : results) {
        medians.push_back(Median(values));
        if (qEnvironmentVariableIsSet("QB_BENCH_VERBOSE")) {
            QStringList figures;
            for (double value : values)
                figures << QString::number(value, 'g', 4);
            std::fprintf(stderr, "  runs: %s\n", qPrintable(figures.join(' ')));
        }
    }
    return medians;
}

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QString FormatSeconds(double seconds)
{
    return seconds < 1 ? QString::number(seconds * 1000, 'f', 1) + " ms" : QString::number(seconds, 'f', 3) + " s";
}

QString FormatBytes(double bytes)
{
    if (std::abs(bytes) < 1024 * 1024)
        return QString::number(bytes / 1024, 'f', 2) + " KiB";
    return QString::number(bytes / kMiB, 'f', 1) + " MiB";
}

SBenchLine TimeLine(const QString& name, double ours, double reference, double maxRatio)
{
    const double ratio = ours / reference;
    return {name,
            FormatSeconds(ours),
            FormatSeconds(reference),
            QString::number(ratio, 'f', 2),
            "<= " + QString::number(maxRatio),
            ratio <= maxRatio};
}

SBenchLine SpeedLine(const QString& name, double ours, double reference, double minRatio)
{
    const double ratio = ours / reference;
    const auto speed = [](double bytesPerSecond) { return QString::number(bytesPerSecond / kMiB, 'f', 1) + " MiB/s"; };
    return {name,
            speed(ours),
            speed(reference),
            QString::number(ratio, 'f', 2),
            ">= " + QString::number(minRatio),
            ratio >= minRatio};
}

SBenchLine PeakMemoryLine(const QString& name, double ours, double reference, double maxExtra)
{
    const double extra = ours - reference;
    return {name,
            "+" + FormatBytes(ours),
            "+" + FormatBytes(reference),
            (extra >= 0 ? "+" : "") + FormatBytes(extra),
            "< +" + FormatBytes(maxExtra),
            extra < maxExtra};
}

SBenchLine Unjudged(SBenchLine line)
{
    line.limit = "none";
    line.judged = false;
    return line;
}

double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

double StartPeakMemory()
{
    // Heap that earlier runs freed is still resident and would hide a rise; it goes back to the system first.
    malloc_trim(0);
    // Writing 5 there lets the kernel start the high-water mark of the resident set afresh.
    QFile reset("/proc/self/clear_refs");
    Check(reset.open(QIODevice::WriteOnly) && reset.write("5") == 1 && reset.flush(),
          "the peak of the resident set cannot be reset");
    const double resident = StatusField("VmRSS:");
    Check(resident > 0, "the resident set cannot be read");
    return resident;
}

double PeakMemory()
{
    const double peak = StatusField("VmHWM:");
    Check(peak > 0, "the peak of the resident set cannot be read");
    return peak;
}

double MeasureTransfer(STransferRuns& runs, const std::function<void()>& transfer, const std::function<void()>& check)
{
    const double resident = StartPeakMemory();
    const double start = Now();
    transfer();
    const double elapsed = Now() - start;
    runs.peakRise.push_back(PeakMemory() - resident);
    runs.seconds.push_back(elapsed);
    check();
    return elapsed;
}

void WriteSampleFile(const QString& path, qint64 size, quint32 seed)
{
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write " + path);
    // xorshift: fast, and its bytes do not compress.
    quint64 state = 0x9E3779B97F4A7C15ull ^ seed;
    std::vector<quint64> block(1 << 16);
    for (qint64 written = 0; written < size;) {
        for (quint64& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        const qint64 chunk = std::min<qint64>(size - written, static_cast<qint64>(block.size() * sizeof(quint64)));
        Check(file.write(reinterpret_cast<const char*>(block.data()), chunk) == chunk, "cannot write " + path);
        written += chunk;
    }
    Check(file.flush(), "cannot write " + path);
}

void CheckSameBytes(const QString& expected, const QString& actual, const QString& what)
{
    QFile first(expected);
    QFile second(actual);
    Check(first.open(QIODevice::ReadOnly), what + ": cannot read " + expected);
    Check(second.open(QIODevice::ReadOnly), what + ": the result is missing");
    Check(first.size() == second.size(),
          QString("%1: %2 bytes where %3 were sent").arg(what).arg(second.size()).arg(first.size()));
    constexpr qint64 kChunk = 1 << 20;
    std::vector<char> a(kChunk);
    std::vector<char> b(kChunk);
    for (qint64 offset = 0; offset < first.size(); offset += kChunk) {
        const qint64 readA = first.read(a.data(), kChunk);
        const qint64 readB = second.read(b.data(), kChunk);
        Check(readA == readB && readA > 0 && std::memcmp(a.data(), b.data(), static_cast<size_t>(readA)) == 0,
              QString("%1: the bytes differ near offset %2").arg(what).arg(offset));
    }
}

void WriteSampleTree(const QString& root, int folders, int filesPerFolder, int minSize, int maxSize, quint32 seed)
{
    quint32 state = seed * 2654435761u + 1;
    for (int folder = 0; folder < folders; ++folder) {
        const QString path = root + QString("/folder %1").arg(folder);
        Check(QDir().mkpath(path), "cannot make " + path);
        for (int file = 0; file < filesPerFolder; ++file) {
            state = state * 1664525u + 1013904223u;
            const int size = minSize + static_cast<int>((state >> 8) % static_cast<quint32>(maxSize - minSize + 1));
            WriteSampleFile(path + QString("/page %1.html").arg(file), size, state);
        }
    }
}

namespace {

/// Every file and folder below root, by its path from there, folders ending in "/".
QStringList TreeEntries(const QString& root)
{
    QStringList entries;
    QDirIterator walk(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const QString relative = QDir(root).relativeFilePath(walk.filePath());
        entries << (walk.fileInfo().isDir() ? relative + "/" : relative);
    }
    entries.sort();
    return entries;
}

} // namespace

void CheckSameTree(const QString& expected, const QString& actual, const QString& what)
{
    const QStringList wanted = TreeEntries(expected);
    const QStringList found = TreeEntries(actual);
    Check(!wanted.isEmpty(), what + ": nothing to compare with");
    if (wanted != found) {
        QStringList missing;
        QStringList extra;
        for (const QString& entry : wanted) {
            if (!found.contains(entry))
                missing << entry;
        }
        for (const QString& entry : found) {
            if (!wanted.contains(entry))
                extra << entry;
        }
        throw CBenchFailure(QString("%1: %2 entries missing (%3), %4 more (%5)")
                                .arg(what)
                                .arg(missing.size())
                                .arg(missing.mid(0, 3).join(", "))
                                .arg(extra.size())
                                .arg(extra.mid(0, 3).join(", ")));
    }
    for (const QString& entry : wanted) {
        if (!entry.endsWith('/'))
            CheckSameBytes(expected + "/" + entry, actual + "/" + entry, what + ": " + entry);
    }
}

CFullLoad::CFullLoad()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned core = 0; core < cores; ++core) {
        m_threads.emplace_back([this] {
            volatile quint64 sum = 0;
            while (!m_stop.load(std::memory_order_relaxed)) {
                for (int step = 0; step < 100000; ++step)
                    sum = sum + static_cast<quint64>(step) * 2654435761u;
            }
        });
    }
}

CFullLoad::~CFullLoad()
{
    m_stop = true;
    for (std::thread& thread : m_threads)
        thread.join();
}

void RunTool(const QString& program, const QStringList& arguments, const QString& input, const QStringList& variables)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("SSH_AUTH_SOCK");
    for (const QString& variable : variables)
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    if (!input.isEmpty())
        tool.write(input.toUtf8());
    tool.closeWriteChannel();
    constexpr int kMostMs = 600000;
    const bool finished = tool.waitForFinished(kMostMs);
    if (!finished) {
        tool.kill();
        tool.waitForFinished();
    }
    Check(finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
          program + " failed: " + QString::fromLocal8Bit(tool.readAll()).trimmed().right(500));
}

void RemoveTree(const QString& path)
{
    QDir tree(path);
    Check(!tree.exists() || tree.removeRecursively(), "cannot remove " + path);
}

bool Wanted(const QString& name)
{
    const QString only = qEnvironmentVariable("QB_BENCH_ONLY");
    return only.isEmpty() || name.contains(only);
}

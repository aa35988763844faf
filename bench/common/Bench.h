#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

// The measurements print one line each: what was measured, our figure, the reference figure, how the two compare,
// the limit, and whether it holds. Every figure is a median of several runs in which ours and the reference
// alternate, so that whatever else the machine does meanwhile falls on both alike.

/// A run whose result was wrong: bytes that differ, rows that are missing. Its measurement counts as short.
class CBenchFailure : public std::runtime_error {
public:
    explicit CBenchFailure(const QString& what) : std::runtime_error(what.toStdString()) {}
};

/// Throws CBenchFailure with the message when the condition does not hold.
void Check(bool condition, const QString& message);

/// One printed line.
struct SBenchLine {
    QString name;
    QString ours;
    QString reference;
    QString ratio;
    QString limit;
    /// False prints SHORT and makes the run fail.
    bool ok = true;
    /// False for a line printed for comparison only, which has no limit.
    bool judged = true;
};

/// Prints lines as they come and remembers whether one was short.
class CBenchReport {
public:
    /// The names of the columns.
    void PrintHeading();
    void Print(const SBenchLine& line);
    /// A measurement that could not be made; it counts as short.
    void PrintFailure(const QString& name, const QString& reason);
    /// A measurement that this build has nothing to run for; it does not count as short.
    void PrintMissing(const QString& name, const QString& reason);
    bool AnyShort() const { return m_anyShort; }

private:
    bool m_anyShort = false;
};

/// Runs every sample function once per round, in the given order, for the number of rounds; the result holds the
/// medians, in the same order. A CBenchFailure from any run ends the whole measurement.
std::vector<double> InterleavedMedians(int rounds, const std::vector<std::function<double()>>& samples);

double Median(std::vector<double> values);
double Largest(const std::vector<double>& values);

/// Seconds since some fixed moment, with the resolution of the monotonic clock.
double Now();

/// Time lines: ours and the reference in seconds; short when ours takes more than maxRatio times the reference.
SBenchLine TimeLine(const QString& name, double ours, double reference, double maxRatio);
/// Speed lines: bytes per second; short when ours reaches less than minRatio of the reference.
SBenchLine SpeedLine(const QString& name, double ours, double reference, double minRatio);
/// Memory lines: the largest rise of the peak in bytes over the runs; short when ours rises by maxExtra bytes or more
/// beyond the reference.
SBenchLine PeakMemoryLine(const QString& name, double ours, double reference, double maxExtra);

/// The same line printed for comparison only, without a limit.
SBenchLine Unjudged(SBenchLine line);

QString FormatSeconds(double seconds);
QString FormatBytes(double bytes);

/// The bytes that the heap hands out at the moment, in all threads' arenas.
double HeapInUse();
/// Starts a new peak of the resident set and returns the resident set now.
double StartPeakMemory();
/// The peak of the resident set since StartPeakMemory.
double PeakMemory();

/// What each run of one kind of transfer took, and by how much it raised the peak of the resident set.
struct STransferRuns {
    std::vector<double> seconds;
    std::vector<double> peakRise;
};

/// Runs the transfer, notes its time and rise of the peak in runs, then checks its result; returns the seconds.
double MeasureTransfer(STransferRuns& runs, const std::function<void()>& transfer, const std::function<void()>& check);

/// Writes a file of that many bytes that no compression shrinks, the same for the same seed.
void WriteSampleFile(const QString& path, qint64 size, quint32 seed);
/// Throws CBenchFailure unless the two files hold the same bytes.
void CheckSameBytes(const QString& expected, const QString& actual, const QString& what);

/// A folder tree of small files as a site has them: that many folders below root, each with that many files of
/// minSize to maxSize bytes, the same for the same seed. The folders are named "folder N", the files "page N.html".
void WriteSampleTree(const QString& root, int folders, int filesPerFolder, int minSize, int maxSize, quint32 seed);
/// Throws CBenchFailure unless the actual tree holds the same folders and files as the expected one, byte for byte.
void CheckSameTree(const QString& expected, const QString& actual, const QString& what);

/// Keeps every core busy for as long as it lives, with threads of its own at the normal priority.
class CFullLoad {
public:
    CFullLoad();
    ~CFullLoad();
    CFullLoad(const CFullLoad&) = delete;
    CFullLoad& operator=(const CFullLoad&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

/// Runs another program to its end; throws CBenchFailure with its output unless it exits with 0. The input goes to
/// its standard input; the variables are added to the environment.
void RunTool(const QString& program, const QStringList& arguments, const QString& input = {},
             const QStringList& variables = {});

/// Takes out a tree that a run made, so that the next run starts from nothing.
void RemoveTree(const QString& path);

/// Whether a group of measurements is to run: all are, unless QB_BENCH_ONLY names a part of their name.
bool Wanted(const QString& name);

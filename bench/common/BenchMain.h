#pragma once

class CBenchReport;

/// What a benchmark program measures. Each program defines it; the shared main calls it once, inside the stand-in
/// host, and exits with 1 when a line is short.
void RunBench(CBenchReport& report);

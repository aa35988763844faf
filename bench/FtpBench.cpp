#include "bench/Bench.h"
#include "bench/Groups.h"

void RunFtpBench(CBenchReport& report)
{
    report.PrintMissing("ftp", "not yet");
}

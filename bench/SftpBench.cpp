#include "bench/Bench.h"
#include "bench/Groups.h"

void RunSftpBench(CBenchReport& report)
{
    report.PrintMissing("sftp", "not yet");
}

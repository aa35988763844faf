#pragma once

class CBenchReport;

// The groups of measurements, one for each part of the product whose speed is promised. Each prints its lines and
// runs inside the host that main makes.

/// The local folder in the component's tree against Qt's own model of the disk.
void RunExplorerBench(CBenchReport& report);
/// Transfers through the FTP client against bare libcurl, and the listing parser at two sizes.
void RunFtpBench(CBenchReport& report);
/// Transfers through the SFTP client against a bare libssh loop, with OpenSSH's sftp beside them.
void RunSftpBench(CBenchReport& report);

#pragma once

// libssh's handles, each in the holder that frees it. Only the SFTP client's sources include this.

#include "Lib/Calls.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <memory>

using CSftpFile = std::unique_ptr<sftp_file_struct, SCalls<sftp_close>>;
using CSftpDir = std::unique_ptr<sftp_dir_struct, SCalls<sftp_closedir>>;
using CSftpAttributes = std::unique_ptr<sftp_attributes_struct, SCalls<sftp_attributes_free>>;
using CSshKey = std::unique_ptr<ssh_key_struct, SCalls<ssh_key_free>>;
using CSshChannel = std::unique_ptr<ssh_channel_struct, SCalls<ssh_channel_free>>;
using CSshChars = std::unique_ptr<char, SCalls<ssh_string_free_char>>;

/// The SFTP file types that the client tells apart.
enum ESftpType { SftpTypeRegular = 1, SftpTypeDirectory = 2, SftpTypeSymlink = 3 };

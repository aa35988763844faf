"""An SFTP server for the faults that OpenSSH does not make on demand.

Usage: scripted_sftp.py ROOT HOST_KEY PASSWORD [UPLOAD_FAULT [REQUEST_LOG]]

Serves ROOT as the account's home folder to any user with PASSWORD, on 127.0.0.1 and a free port, which it prints on
its first line once it listens. A folder whose name ends in "hostile" lists, besides its real entries, entries whose
names lead elsewhere; a folder whose name ends in "cut" fails on the second read of its listing; one whose name ends
in "twice" lists its entries twice, as OpenSSH does now and then on some file systems; and a rename into a folder whose
name ends in "replacing" replaces an entry that has the new name, as some servers do.

UPLOAD_FAULT names a file that is read each time a file is opened for writing, and holds one line, a kind and a count
of bytes, or nothing for no fault:
  cut N    acknowledges every write but keeps only the first N bytes, as a server does that loses the rest;
  reset N  ends the connection at once when a write goes past N bytes;
  stall N  answers no write that goes past N bytes, nor anything after it, and closes nothing; with N at least the
           file's size, the close of the file is never answered, and with N below 0, its open.

With REQUEST_LOG, the kind of each request that it is sent (OPEN, READ, STAT and so on) is added there as a line.
"""

import asyncio
import os
import sys

import asyncssh
from asyncssh import sftp
from asyncssh.packet import SSHPacket

ROOT, HOST_KEY, PASSWORD = sys.argv[1:4]
UPLOAD_FAULT = sys.argv[4] if len(sys.argv) > 4 else None
REQUEST_LOG = sys.argv[5] if len(sys.argv) > 5 else None

HOSTILE_NAMES = [b'../escape', b'a/b', b'', b'.']


class Server(asyncssh.SSHServer):
    def begin_auth(self, username):
        return True

    def password_auth_supported(self):
        return True

    def validate_password(self, username, password):
        return password == PASSWORD


def read_upload_fault():
    try:
        with open(UPLOAD_FAULT, encoding='utf-8') as fault:
            words = fault.read().split()
    except (OSError, TypeError):
        return None
    return (words[0], int(words[1])) if len(words) == 2 else None


async def stall():
    await asyncio.Event().wait()


class Sftp(asyncssh.SFTPServer):
    def __init__(self, chan):
        super().__init__(chan, chroot=ROOT.encode())
        self.faults = {}

    async def open(self, path, pflags, attrs):
        fault = read_upload_fault() if pflags & sftp.FXF_WRITE else None
        if fault and fault[0] == 'stall' and fault[1] < 0:
            await stall()
        file_obj = super().open(path, pflags, attrs)
        if fault:
            self.faults[id(file_obj)] = fault
        return file_obj

    async def write(self, file_obj, offset, data):
        kind, limit = self.faults.get(id(file_obj), (None, 0))
        if kind and offset + len(data) > limit:
            if kind == 'cut':
                data = data[:max(0, limit - offset)]
            elif kind == 'reset':
                self._chan.get_connection().abort()
                await stall()
            elif kind == 'stall':
                await stall()
        super().write(file_obj, offset, data)
        return len(data)

    async def close(self, file_obj):
        kind, limit = self.faults.pop(id(file_obj), (None, 0))
        if kind == 'stall':
            await stall()
        super().close(file_obj)

    def listdir(self, path):
        names = super().listdir(path)
        if path.rstrip(b'/').endswith(b'hostile'):
            attrs = sftp.SFTPAttrs(type=sftp.FILEXFER_TYPE_DIRECTORY, size=0, permissions=0o40755, mtime=0)
            names = list(names) + [sftp.SFTPName(name, b'', attrs) for name in HOSTILE_NAMES]
        if path.rstrip(b'/').endswith(b'twice'):
            names = list(names) * 2
        return names

    def rename(self, oldpath, newpath):
        if os.path.dirname(newpath.rstrip(b'/')).endswith(b'replacing'):
            return self.posix_rename(oldpath, newpath)
        return super().rename(oldpath, newpath)


handlers = sftp.SFTPServerHandler._packet_handlers
plain_opendir = handlers[sftp.FXP_OPENDIR]
plain_readdir = handlers[sftp.FXP_READDIR]


async def opendir(self, packet):
    path = SSHPacket(packet.get_remaining_payload()).get_string()
    handle = await plain_opendir(self, packet)
    if path.rstrip(b'/').endswith(b'cut'):
        self.__dict__.setdefault('cut_reads', {})[handle] = 0
    return handle


async def readdir(self, packet):
    handle = SSHPacket(packet.get_remaining_payload()).get_string()
    reads = self.__dict__.get('cut_reads', {})
    if handle in reads:
        reads[handle] += 1
        if reads[handle] > 1:
            raise sftp.SFTPFailure('The listing broke off')
    return await plain_readdir(self, packet)


handlers[sftp.FXP_OPENDIR] = opendir
handlers[sftp.FXP_READDIR] = readdir


def logged(kind, handler):
    async def handle(self, packet):
        with open(REQUEST_LOG, 'a') as log:
            log.write(kind + '\n')
        return await handler(self, packet)
    return handle


if REQUEST_LOG:
    kinds = {}
    for name, value in vars(sftp).items():
        if name.startswith('FXP_') and isinstance(value, int):
            kinds.setdefault(value, name[4:])
    for number, handler in list(handlers.items()):
        handlers[number] = logged(kinds.get(number, str(number)), handler)


async def main():
    server = await asyncssh.listen('127.0.0.1', 0, server_host_keys=[HOST_KEY], server_factory=Server,
                                   sftp_factory=Sftp, allow_scp=False)
    print(server.sockets[0].getsockname()[1], flush=True)
    await asyncio.Event().wait()


asyncio.run(main())

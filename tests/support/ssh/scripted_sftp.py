"""An SFTP server for the faults that OpenSSH does not make on demand.

Usage: scripted_sftp.py ROOT HOST_KEY PASSWORD [REQUEST_LOG]

Serves ROOT as the account's home folder to any user with PASSWORD, on 127.0.0.1 and a free port, which it prints on
its first line once it listens. A folder whose name ends in "hostile" lists, besides its real entries, entries whose
names lead elsewhere; a folder whose name ends in "cut" fails on the second read of its listing; and one whose name ends
in "twice" lists its entries twice, as OpenSSH does now and then on some file systems. With REQUEST_LOG, the kind of
each request that it is sent (OPEN, READ, STAT and so on) is added there as a line.
"""

import asyncio
import sys

import asyncssh
from asyncssh import sftp
from asyncssh.packet import SSHPacket

ROOT, HOST_KEY, PASSWORD = sys.argv[1:4]
REQUEST_LOG = sys.argv[4] if len(sys.argv) > 4 else None

HOSTILE_NAMES = [b'../escape', b'a/b', b'', b'.']


class Server(asyncssh.SSHServer):
    def begin_auth(self, username):
        return True

    def password_auth_supported(self):
        return True

    def validate_password(self, username, password):
        return password == PASSWORD


class Sftp(asyncssh.SFTPServer):
    def __init__(self, chan):
        super().__init__(chan, chroot=ROOT.encode())

    def listdir(self, path):
        names = super().listdir(path)
        if path.rstrip(b'/').endswith(b'hostile'):
            attrs = sftp.SFTPAttrs(type=sftp.FILEXFER_TYPE_DIRECTORY, size=0, permissions=0o40755, mtime=0)
            names = list(names) + [sftp.SFTPName(name, b'', attrs) for name in HOSTILE_NAMES]
        if path.rstrip(b'/').endswith(b'twice'):
            names = list(names) * 2
        return names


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

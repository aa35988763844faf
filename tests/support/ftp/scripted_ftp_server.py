"""An FTP server whose faults a test chooses: the listings it sends, a listing that stalls, a download that is cut, an
upload that is cut, reset or stalled, and names that it stores otherwise.

It serves one folder to one user on 127.0.0.1 and prints "ready" once it listens.

The fault of an upload is read from the file named by --upload-fault when the upload begins, so that a test can change
it between two uploads. The file holds one line, a kind and a count of bytes, or nothing for no fault:
  cut N    stores the first N bytes and drops the rest, as if the data connection had ended there, and confirms it;
  reset N  resets the data and the control connection once N bytes have come;
  stall N  once N bytes have come, reads nothing more and answers nothing more, on either connection, without closing
           them; with N at least the file's size, the upload arrives whole and its reply never comes;
  hold N   stores the upload whole and holds its reply back until the client sends its next command.
"""
import argparse
import os
import socket
import struct
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

# Connections that a stall leaves open; kept here so that nothing closes them.
STALLED = []


def read_upload_fault(path):
    if not path:
        return None, 0
    try:
        with open(path, encoding="utf-8") as fault:
            words = fault.read().split()
    except OSError:
        return None, 0
    return (words[0], int(words[1])) if len(words) == 2 else (None, 0)


def reset(channel):
    if channel is not None and channel.socket is not None:
        channel.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        channel.close()


class FaultyUpload:
    """The file of an upload, which carries out the fault that was asked for."""

    def __init__(self, handler, fd, kind, limit):
        self.handler = handler
        self.fd = fd
        self.kind = kind
        self.limit = limit
        self.received = 0

    def __getattr__(self, name):
        return getattr(self.fd, name)

    def write(self, data):
        before = self.received
        self.received += len(data)
        if self.kind is None or self.kind == "hold" or self.received <= self.limit:
            return self.fd.write(data)
        kept = max(0, self.limit - before)
        self.fd.write(data[:kept])
        if self.kind == "reset":
            self.fd.flush()
            reset(self.handler.data_channel)
            reset(self.handler)
        elif self.kind == "stall":
            self.fd.flush()
            self.handler.go_silent()
        return len(data)

    def close(self):
        self.fd.close()
        if self.kind == "stall" and not self.handler.silent:
            self.handler.go_silent()
        elif self.kind == "hold":
            self.handler.hold_next_reply = True


class CutProducer:
    """Sends the first bytes of a file, then cuts the data and the control connection; a file that ends before then
    arrives whole."""

    def __init__(self, handler, fd, limit):
        self.handler = handler
        self.fd = fd
        self.left = limit

    def more(self):
        if self.left > 0:
            data = self.fd.read(min(self.left, 65536))
            self.left -= len(data)
            if data:
                return data
            self.fd.close()
            return b""
        for channel in (self.handler.data_channel, self.handler):
            if channel is not None and channel.socket is not None:
                try:
                    channel.socket.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
        return b""


class PatientTlsDtp(TLS_DTPHandler):
    """Waits for the client's TLS handshake on a data connection.

    libcurl begins it as soon as the connection stands, before the transfer's command; pyftpdlib takes a data connection
    that is readable so early for one that the client has closed.
    """

    def readable(self):
        return True if self._ssl_accepting else super().readable()


class FaultyFS(AbstractedFS):
    """Opens each upload with the fault of the moment, and stores a name that ends in a blank as Pure-FTPd does."""

    blank_to_underscore = False
    upload_fault = None
    links_as_targets = False

    def lstat(self, path):
        # The long listing takes each entry's kind from here: a link then shows as what it points to.
        return self.stat(path) if self.links_as_targets else super().lstat(path)

    def open(self, filename, mode):
        if "w" not in mode and "a" not in mode:
            return super().open(filename, mode)
        if self.blank_to_underscore and filename.endswith(" "):
            filename = filename[:-1] + "_"
        kind, limit = read_upload_fault(self.upload_fault)
        return FaultyUpload(self.cmd_channel, super().open(filename, mode), kind, limit)


def make_handler(base, options):
    dropped = []

    class Handler(base):
        proto_cmds = dict(base.proto_cmds)
        if options.no_mlsd or options.long_list_targets:
            proto_cmds.pop("MLSD", None)
            proto_cmds.pop("MLST", None)
        abstracted_fs = FaultyFS
        silent = False
        hold_next_reply = False
        held_reply = None

        def go_silent(self):
            """Reads and answers nothing more, and keeps both connections open."""
            self.silent = True
            for channel in (self.data_channel, self):
                if channel is not None and channel.socket is not None:
                    STALLED.append(channel.socket)
                    channel.del_channel()

        def respond(self, resp, logfun=None):
            if self.silent:
                return
            if self.hold_next_reply and resp.startswith("226"):
                self.hold_next_reply = False
                self.held_reply = resp
                return
            return super().respond(resp, logfun) if logfun else super().respond(resp)

        def pre_process_command(self, line, cmd, arg):
            if options.command_log:
                with open(options.command_log, "a", encoding="utf-8", errors="replace") as log:
                    log.write(line + "\n")
            if self.held_reply:
                held, self.held_reply = self.held_reply, None
                super().respond(held)
            return super().pre_process_command(line, cmd, arg)

        def send_listing(self, path, cmd):
            if options.stall_listing and cmd == "MLSD":
                # The data connection is open and the transfer announced, but nothing ever arrives.
                self.respond("150 File status okay. About to open data connection.")
                return path
            with open(options.listing, "rb") as listing:
                self.push_dtp_data(listing.read(), isproducer=False, cmd=cmd)
            return path

        def ftp_LIST(self, path):
            if options.listing:
                return self.send_listing(path, "LIST")
            return super().ftp_LIST(path)

        def ftp_NLST(self, path):
            if options.listing:
                return self.send_listing(path, "NLST")
            if options.long_list_targets:
                # As vsftpd does for "NLST -al"; pyftpdlib takes the options of LIST alone for no path.
                if os.path.basename(path).lower() in ("-a", "-l", "-al", "-la"):
                    path = self.fs.ftp2fs(self.fs.cwd)
                return super().ftp_LIST(path)
            return super().ftp_NLST(path)

        def ftp_MLSD(self, path):
            if options.listing or options.stall_listing:
                return self.send_listing(path, "MLSD")
            return super().ftp_MLSD(path)

        def ftp_CWD(self, path):
            if not options.drop_after_cwd or dropped:
                return super().ftp_CWD(path)
            dropped.append(path)
            # The reply and the end of the connection leave in one segment, so that the connection is closed by the
            # time the client comes back, however soon: had the client's next command come first, the server would
            # have cut it off, and the client would have had no chance to reconnect.
            self.socket.setsockopt(socket.IPPROTO_TCP, socket.TCP_CORK, 1)
            result = super().ftp_CWD(path)
            self.socket.shutdown(socket.SHUT_WR)
            self.close_when_done()
            return result

        def ftp_RETR(self, file):
            if options.cut_after is None:
                return super().ftp_RETR(file)
            fd = self.run_as_current_user(self.fs.open, file, "rb")
            # Without the file, pyftpdlib cannot send it whole by sendfile past the producer.
            self.push_dtp_data(CutProducer(self, fd, options.cut_after), isproducer=True, cmd="RETR")
            return file

    if options.cert:
        Handler.certfile = options.cert
        Handler.keyfile = options.key
        Handler.dtp_handler = PatientTlsDtp
    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--no-mlsd", action="store_true")
    parser.add_argument("--long-list-targets", action="store_true",
                        help="no MLSD; NLST gives the long listing, which shows a link as what it points to")
    parser.add_argument("--listing", help="a file whose bytes every listing sends instead of the folder's")
    parser.add_argument("--stall-listing", action="store_true", help="announces MLSD and then sends nothing")
    parser.add_argument("--drop-after-cwd", action="store_true", help="closes the control connection after the first CWD")
    parser.add_argument("--cut-after", type=int, help="bytes of a download after which both connections are cut")
    parser.add_argument("--command-log", help="a file that receives every command line")
    parser.add_argument("--throttle", type=int, help="bytes a second that a data connection carries each way")
    parser.add_argument("--upload-fault", help="a file that names the fault of the next upload (see above)")
    parser.add_argument("--blank-to-underscore", action="store_true",
                        help="stores an upload whose name ends in a blank with an underscore in its place")
    options = parser.parse_args()
    FaultyFS.upload_fault = options.upload_fault
    FaultyFS.blank_to_underscore = options.blank_to_underscore
    FaultyFS.links_as_targets = options.long_list_targets

    authorizer = DummyAuthorizer()
    authorizer.add_user(options.user, options.password, options.root, perm="elradfmwMT")
    handler = make_handler(TLS_FTPHandler if options.cert else FTPHandler, options)
    handler.authorizer = authorizer
    handler.passive_ports = None
    if options.throttle:
        class Throttled(ThrottledDTPHandler):
            read_limit = options.throttle
            write_limit = options.throttle

        handler.dtp_handler = Throttled
    server = FTPServer(("127.0.0.1", options.port), handler)
    print("ready", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

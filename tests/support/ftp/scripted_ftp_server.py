"""An FTP server whose faults a test chooses: the listings it sends, a listing that stalls, a download that is cut.

It serves one folder to one user on 127.0.0.1 and prints "ready" once it listens.
"""
import argparse
import socket
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class CutProducer:
    """Sends the first bytes of a file, then cuts the data and the control connection."""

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


def make_handler(base, options):
    dropped = []

    class Handler(base):
        proto_cmds = dict(base.proto_cmds)
        if options.no_mlsd:
            proto_cmds.pop("MLSD", None)
            proto_cmds.pop("MLST", None)

        def pre_process_command(self, line, cmd, arg):
            if options.command_log:
                with open(options.command_log, "a", encoding="utf-8", errors="replace") as log:
                    log.write(line + "\n")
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
            return super().ftp_NLST(path)

        def ftp_MLSD(self, path):
            if options.listing or options.stall_listing:
                return self.send_listing(path, "MLSD")
            return super().ftp_MLSD(path)

        def ftp_CWD(self, path):
            if not options.drop_after_cwd or dropped:
                return super().ftp_CWD(path)
            dropped.append(path)
            # The reply and the end of the connection leave in one segment, so that the client has seen the end by the
            # time it reuses the connection and logs in again. Sent apart, a client that is quicker than this process
            # sends its next command into the closing connection, and that command fails instead.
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
    parser.add_argument("--listing", help="a file whose bytes every listing sends instead of the folder's")
    parser.add_argument("--stall-listing", action="store_true", help="announces MLSD and then sends nothing")
    parser.add_argument("--drop-after-cwd", action="store_true", help="closes the control connection after the first CWD")
    parser.add_argument("--cut-after", type=int, help="bytes of a download after which both connections are cut")
    parser.add_argument("--command-log", help="a file that receives every command line")
    parser.add_argument("--throttle", type=int, help="bytes a second that a data connection carries each way")
    options = parser.parse_args()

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

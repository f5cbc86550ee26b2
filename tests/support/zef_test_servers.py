#!/usr/bin/python3
"""Local servers for the network tests, on 127.0.0.1 only.

    zef_test_servers.py ftp --root DIR --user U --password P --log FILE
                            [--cert PEM --key PEM] [--throttle BYTES_PER_SECOND]

Prints "port N" on a line of its own once it listens on a free port, then serves until it
is stopped by its process id. With --cert and --key the server requires TLS on the control
and the data connection; without them it speaks plain FTP and offers no TLS. Every command
the server receives is written to the log file, one line each ("USER name", "PASS" without
its argument).
"""
import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, DTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def command_logger(base, log_path):
    class Handler(base):
        def pre_process_command(self, line, cmd, arg):
            with open(log_path, "a", encoding="utf-8", errors="replace") as log:
                log.write(cmd + ("" if cmd == "PASS" or not arg else " " + arg) + "\n")
            return super().pre_process_command(line, cmd, arg)
    return Handler


def data_handler(tls, throttle):
    base = DTPHandler
    if tls:
        from pyftpdlib.handlers import TLS_DTPHandler
        base = TLS_DTPHandler
    if throttle:
        class Throttled(base, ThrottledDTPHandler):
            read_limit = throttle
        base = Throttled
    if not tls:
        return base

    class Data(base):
        # A client may start the TLS handshake on the data connection before it sends the
        # transfer command; the stock handler closes a connection that turns readable then.
        def readable(self):
            if self._ssl_accepting:
                return True
            return super().readable()
    return Data


def ftp(args):
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    if args.cert:
        from pyftpdlib.handlers import TLS_FTPHandler
        handler = command_logger(TLS_FTPHandler, args.log)
        handler.certfile = args.cert
        handler.keyfile = args.key
        handler.tls_control_required = True
        handler.tls_data_required = True
    else:
        handler = command_logger(FTPHandler, args.log)
    handler.authorizer = authorizer
    handler.dtp_handler = data_handler(bool(args.cert), args.throttle)
    handler.passive_ports = None
    handler.masquerade_address = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print("port %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


def main():
    parser = argparse.ArgumentParser()
    kinds = parser.add_subparsers(dest="kind", required=True)
    f = kinds.add_parser("ftp")
    f.add_argument("--root", required=True)
    f.add_argument("--user", required=True)
    f.add_argument("--password", required=True)
    f.add_argument("--log", required=True)
    f.add_argument("--cert")
    f.add_argument("--key")
    f.add_argument("--throttle", type=int, default=0)
    args = parser.parse_args()
    import logging
    logging.basicConfig(level=logging.CRITICAL)
    if args.kind == "ftp":
        ftp(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())

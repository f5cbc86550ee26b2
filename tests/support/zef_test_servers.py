#!/usr/bin/python3
"""Local servers for the network tests, on 127.0.0.1 only.

    zef_test_servers.py ftp --root DIR --user U --password P --log FILE
                            [--cert PEM --key PEM] [--throttle BYTES_PER_SECOND]
    zef_test_servers.py smtp --mode starttls|implicit|plain|refusetls --out DIR --user U --password P
                             [--cert PEM --key PEM] [--refuse ADDRESS]... [--delay MS]

Each prints "port N" on a line of its own once it listens on a free port, then serves until
it is stopped by its process id.

ftp: with --cert and --key the server requires TLS on the control and the data connection;
without them it speaks plain FTP and offers no TLS. Every command the server receives is
written to the log file, one line each ("USER name", "PASS" without its argument).

smtp: a sink that delivers nowhere. starttls: STARTTLS offered and required before anything
but EHLO, HELO, NOOP and QUIT; implicit: TLS from the first byte; plain: no TLS; refusetls:
STARTTLS offered but answered 454, AUTH offered in the clear. AUTH (PLAIN, LOGIN) is offered
after TLS, and in plain, implicit and refusetls mode at once. Recipients given with
--refuse are refused (550). With --delay every reply waits that many milliseconds. It writes
to the out folder:
  commands.log      every command line, "tls " or "plain " before it; AUTH keeps only its
                    mechanism
  N/envelope        the Nth message (from 1): "from A", a "to A" line per recipient,
                    "auth USER" when the session logged in, "tls yes" or "tls no"
  N/message.eml     the bytes of DATA as received
  N/headers         the message's headers decoded, "Name: value" a line each
  N/parts           a line per leaf part: "K<TAB>content type<TAB>file name<TAB>charset"
  N/part-K          that part's body, transfer encoding undone

"""
import argparse
import os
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


def server_tls_context(args):
    import ssl
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    return context


def smtp(args):
    import asyncio
    import email
    import email.policy
    from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

    out = args.out
    tls = None if args.mode == "plain" else server_tls_context(args)
    counter = [0]

    def line_of(text):
        return text.replace("\r", " ").replace("\n", " ")

    class Sink:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address in args.refuse:
                return "550 5.1.1 Recipient refused"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            counter[0] += 1
            folder = os.path.join(out, str(counter[0]))
            os.makedirs(folder)
            with open(os.path.join(folder, "message.eml"), "wb") as f:
                f.write(envelope.original_content or envelope.content)
            message = email.message_from_bytes(envelope.original_content or envelope.content,
                                               policy=email.policy.default)
            with open(os.path.join(folder, "headers"), "w", encoding="utf-8") as f:
                for name, value in message.items():
                    f.write("%s: %s\n" % (name, line_of(str(value))))
            with open(os.path.join(folder, "parts"), "w", encoding="utf-8") as f:
                for k, part in enumerate((p for p in message.walk() if not p.is_multipart()), 1):
                    f.write("%d\t%s\t%s\t%s\n" % (k, part.get_content_type(), line_of(part.get_filename() or ""),
                                                   part.get_content_charset() or ""))
                    with open(os.path.join(folder, "part-%d" % k), "wb") as body:
                        body.write(part.get_payload(decode=True) or b"")
            # The envelope last: a test that sees it sees the whole message.
            lines = ["from " + (envelope.mail_from or "")] + ["to " + a for a in envelope.rcpt_tos]
            if session.authenticated:
                lines.append("auth " + session.auth_data.login.decode("utf-8", "replace"))
            lines.append("tls " + ("yes" if server.transport.get_extra_info("ssl_object") else "no"))
            with open(os.path.join(folder, "envelope.part"), "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            os.rename(os.path.join(folder, "envelope.part"), os.path.join(folder, "envelope"))
            return "250 Message accepted"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        # handled=False: a refusal is answered with 535 (handled=True would leave it unanswered).
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    class Recording(SMTP):
        async def push(self, status):
            if args.delay:
                await asyncio.sleep(args.delay / 1000.0)
            await super().push(status)

        async def smtp_STARTTLS(self, arg):
            if args.mode == "refusetls":
                await self.push("454 4.7.0 TLS not available due to temporary reason")
                return
            await super().smtp_STARTTLS(arg)

        def connection_made(self, transport):
            first = self.transport is None
            super().connection_made(transport)
            if not first:
                return
            read_line = self._reader.readuntil

            async def logged(*separator):
                line = await read_line(*separator)
                # Command lines only: the command loop gives no separator, while DATA and
                # the AUTH exchange (readline) give theirs.
                if not separator:
                    text = line.rstrip(b"\r\n").decode("utf-8", "replace")
                    if text.upper().startswith("AUTH "):
                        text = " ".join(text.split()[:2])
                    secure = self.transport is not None and self.transport.get_extra_info("ssl_object")
                    with open(os.path.join(out, "commands.log"), "a", encoding="utf-8") as log:
                        log.write(("tls " if secure else "plain ") + line_of(text) + "\n")
                return line
            self._reader.readuntil = logged

    def factory():
        return Recording(Sink(), hostname="localhost", tls_context=tls if args.mode in ("starttls", "refusetls") else None,
                         require_starttls=args.mode == "starttls", auth_require_tls=args.mode == "starttls",
                         authenticator=authenticator, loop=loop)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        factory, "127.0.0.1", args.port, ssl=tls if args.mode == "implicit" else None))
    print("port %d" % server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


def end_with_parent():
    # A test program that crashes must not leave its server holding the test's output open:
    # ctest would wait for it. The kernel sends SIGTERM when the parent ends.
    import ctypes
    import signal
    parent = os.getppid()
    try:
        ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except OSError:
        pass
    if os.getppid() != parent:
        sys.exit(0)


def main():
    end_with_parent()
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
    m = kinds.add_parser("smtp")
    m.add_argument("--mode", choices=["starttls", "implicit", "plain", "refusetls"], required=True)
    m.add_argument("--out", required=True)
    m.add_argument("--user", required=True)
    m.add_argument("--password", required=True)
    m.add_argument("--cert")
    m.add_argument("--key")
    m.add_argument("--refuse", action="append", default=[])
    m.add_argument("--port", type=int, default=0)
    m.add_argument("--delay", type=int, default=0)
    args = parser.parse_args()
    import logging
    logging.basicConfig(level=logging.CRITICAL)
    {"ftp": ftp, "smtp": smtp}[args.kind](args)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""A small HTTP(S) server for the network tests.

It binds 127.0.0.1 at a free port and writes the port number into the port file
(written aside and renamed, so that the fixture never reads half of it), so that
the test fixture knows where to point its clients.

Every request is appended as one JSON line to the log file (method, path,
query, headers, body); a failed TLS handshake is logged as {"tls_error": ...}.
What the server answers comes from the routes file, read afresh for every
request so that a test can change it while the server runs:

    {"hang": false, "delay_ms": 0,
     "routes": {"/path": {"status": 200, "body": "...", "headers": {"K": "V"}}}}

With "hang" true the server reads each request and holds its answer until "hang"
is false again (or the server is killed), so that a test decides when a request in
flight ends; "delay_ms" holds every answer back for that long. Paths without a
route get 404 for GET and 204 for POST.

While it holds an answer, the server sends an interim answer ("102 Processing", which
an HTTP/1.1 client passes over while it waits for the real one) every 50 ms, as a
server at work on a long request may: a client waiting in its network library wakes
then, so one that was told to give up notices within 50 ms rather than at its library's
next own timeout (up to a second), and the request never ends by itself for lack of
data. A client that went away ends the connection's hold.
"""

import argparse
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

log_lock = threading.Lock()

# How often a held answer looks whether it has been released, and sends an interim answer.
HOLD_POLL_SECONDS = 0.05
INTERIM_ANSWER = b"HTTP/1.1 102 Processing\r\n\r\n"


def append_log(path, entry):
    with log_lock:
        with open(path, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")


def read_routes(path):
    try:
        with open(path, "r", encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def setup(self):
        # The TLS handshake runs here, in the connection's own thread, so that a
        # client that refuses the certificate cannot stall the accepting thread.
        if isinstance(self.request, ssl.SSLSocket):
            try:
                self.request.do_handshake()
            except (ssl.SSLError, OSError) as e:
                append_log(self.server.log_path, {"tls_error": str(e)})
                self.tls_failed = True
                super().setup()
                return
        self.tls_failed = False
        super().setup()

    def handle(self):
        if not self.tls_failed:
            super().handle()

    def log_message(self, format, *args):
        pass  # keep the test output clean

    def record(self, body):
        parsed = urllib.parse.urlsplit(self.path)
        append_log(self.server.log_path, {
            "method": self.command,
            "path": parsed.path,
            "query": parsed.query,
            "headers": {k: v for k, v in self.headers.items()},
            "body": body.decode("utf-8", errors="replace"),
        })
        return parsed.path

    def answer(self, path, default_status):
        config = read_routes(self.server.routes_path)
        while config.get("hang"):
            if self.request_version != "HTTP/1.0":
                try:
                    self.wfile.write(INTERIM_ANSWER)
                except OSError:
                    return  # the client went away
            time.sleep(HOLD_POLL_SECONDS)
            config = read_routes(self.server.routes_path)
        time.sleep(config.get("delay_ms", 0) / 1000.0)
        route = config.get("routes", {}).get(path)
        if route is None:
            self.send_response(default_status)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = route.get("body", "").encode("utf-8")
        self.send_response(route.get("status", 200))
        for key, value in route.get("headers", {}).items():
            self.send_header(key, value)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.record(b"")
        self.answer(path, 404)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b""
        path = self.record(body)
        self.answer(path, 204)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    ssl_context = None

    def get_request(self):
        sock, addr = self.socket.accept()
        if self.ssl_context is not None:
            sock = self.ssl_context.wrap_socket(sock, server_side=True,
                                                do_handshake_on_connect=False)
        return sock, addr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--routes", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.routes_path = args.routes
    server.log_path = args.log
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.ssl_context = context

    with open(args.port_file + ".tmp", "w", encoding="utf-8") as f:
        f.write(str(server.server_address[1]))
    os.replace(args.port_file + ".tmp", args.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

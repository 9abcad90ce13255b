#!/usr/bin/env python3
"""Serves the built page: serve.py DIR [--port N] [--lan]

Only the files of DIR are served, read-only. A file is sent gzip-compressed when a FILE.gz
lies beside it and the browser accepts it. By default only this machine can open the page;
--lan lets phones on the same network open it too.
"""
import argparse
import http.server
import os
import socket
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json", ".html": "text/html; charset=utf-8"}

    def send_head(self):
        path = self.translate_path(self.path)
        gz = path + ".gz"
        if os.path.isfile(path) and os.path.isfile(gz) and "gzip" in self.headers.get("Accept-Encoding", ""):
            try:
                f = open(gz, "rb")
            except OSError:
                return super().send_head()
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            return f
        return super().send_head()

    def end_headers(self):
        if not any(h.startswith(b"Cache-Control") for h in getattr(self, "_headers_buffer", [])):
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("LP_SERVE_LOG"):
            super().log_message(fmt, *args)


def lan_address():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        s.connect(("10.255.255.255", 1))  # no packet is sent: this only picks the outgoing interface
        return s.getsockname()[0]
    except OSError:
        return None
    finally:
        s.close()


def main():
    p = argparse.ArgumentParser(description="Serves the game's page.")
    p.add_argument("dir")
    p.add_argument("--port", type=int, default=8080)
    p.add_argument("--lan", action="store_true", help="let other devices on the network open the page")
    a = p.parse_args()
    if not os.path.isfile(os.path.join(a.dir, "index.html")):
        sys.exit(f"serve.py: no page in {a.dir} (build it with scripts/web)")
    host = "0.0.0.0" if a.lan else "127.0.0.1"
    handler = lambda *args, **kw: Handler(*args, directory=a.dir, **kw)
    try:
        server = http.server.ThreadingHTTPServer((host, a.port), handler)
    except OSError as e:
        sys.exit(f"serve.py: cannot listen on port {a.port} ({e.strerror}); choose another with --port N")
    port = server.server_address[1]
    print(f"Loco Pilot is served at http://localhost:{port}/", flush=True)
    if a.lan:
        ip = lan_address()
        if ip:
            print(f"On a phone on the same network, open http://{ip}:{port}/", flush=True)
    print("Press Ctrl+C to stop.", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A small stand-in for the maker's game-settings service, for development.

It answers the game's two form posts on loopback from one JSON file:

  POST <base>getgamesettings.php   tablename=basicsettings&packageName=<id>
       -> a one-row JSON array with that package's row, or "Not Found"
  POST <base>getmoregames.php      tablename=gamesdata
       -> the JSON array of games, or "Not Found"

The file is read again for every request, so edits show at the next start of the game. See
docs/settings-service.md.
"""
import argparse
import json
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

BASE_PATH = "/vexo/mobile/db/"
MAX_FORM_BYTES = 64 * 1024


def load_data(path):
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        return None, f"cannot read {path}: {e}"
    if not isinstance(data, dict):
        return None, f"{path}: the top level must be an object"
    for key in ("basicsettings", "gamesdata"):
        if key in data and not isinstance(data[key], list):
            return None, f"{path}: \"{key}\" must be a list"
    return data, None


class Handler(BaseHTTPRequestHandler):
    server_version = "settings-service/1"

    def answer(self, status, text):
        body = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length < 0 or length > MAX_FORM_BYTES:
            return self.answer(413, "form too large")
        form = urllib.parse.parse_qs(self.rfile.read(length).decode("utf-8", "replace"))
        field = lambda name: (form.get(name) or [""])[0]
        if self.server.delay:
            time.sleep(self.server.delay)
        if self.server.fail:
            return self.answer(self.server.fail, "failure on request")
        data, error = load_data(self.server.data_path)
        if error:
            print(error, file=sys.stderr)
            return self.answer(500, error)

        if self.path == BASE_PATH + "getgamesettings.php":
            table = data.get(field("tablename")) or []
            rows = [r for r in table if isinstance(r, dict) and r.get("packageName") == field("packageName")]
            return self.answer(200, json.dumps(rows[:1]) if rows else "Not Found")
        if self.path == BASE_PATH + "getmoregames.php":
            games = data.get(field("tablename"))
            return self.answer(200, json.dumps(games) if games else "Not Found")
        return self.answer(404, "Not Found")

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            sys.stderr.write("settings-service: " + fmt % args + "\n")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("data", help="JSON file with \"basicsettings\" rows and \"gamesdata\" games")
    p.add_argument("--port", type=int, default=8787, help="port on 127.0.0.1 (default 8787, 0 picks a free one)")
    p.add_argument("--delay", type=float, default=0, help="seconds to wait before each answer")
    p.add_argument("--fail", type=int, default=0, metavar="STATUS", help="answer every request with this HTTP status")
    p.add_argument("--quiet", action="store_true", help="no line per request")
    args = p.parse_args()

    _, error = load_data(args.data)
    if error:
        print(error, file=sys.stderr)
        return 2
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.data_path, server.delay, server.fail, server.quiet = args.data, args.delay, args.fail, args.quiet
    print(f"serving {args.data} at http://127.0.0.1:{server.server_address[1]}{BASE_PATH}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

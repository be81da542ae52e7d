#!/usr/bin/env python3
"""A small stand-in for the maker's game-settings service, for development.

It answers the game's two form posts on loopback from one JSON file:

  POST <base>getgamesettings.php   tablename=basicsettings&packageName=<id>
       -> a one-row JSON array with that package's row, or "Not Found"
  POST <base>getmoregames.php      tablename=gamesdata
       -> the JSON array of games, or "Not Found"

and, with --pictures DIR, the in-house ad pictures:

  GET /mobilegames/datagames/imgads/<folder>/<id>.jpg   -> DIR/<folder>/<id>.jpg, or 404

The pictures are drawn by build/default/make_pictures from the same data file. The file is read again for every
request, so edits show at the next start of the game. See docs/settings-service.md.
"""
import argparse
import json
import os
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

BASE_PATH = "/vexo/mobile/db/"
IMAGE_PATH = "/mobilegames/datagames/imgads/"
IMAGE_FOLDERS = ("bigadlandscape", "bigadportrait", "icons", "featuread", "exitad")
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

    def answer(self, status, text, content_type="text/html; charset=utf-8"):
        body = text.encode("utf-8") if isinstance(text, str) else text
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        # Only <folder>/<name>.jpg right under the image path: the name is looked up as it stands, never decoded
        # into a path, so nothing outside the picture folder can be reached.
        if not self.server.pictures or not self.path.startswith(IMAGE_PATH):
            return self.answer(404, "Not Found")
        parts = self.path[len(IMAGE_PATH):].split("/")
        if len(parts) != 2 or parts[0] not in IMAGE_FOLDERS:
            return self.answer(404, "Not Found")
        name = urllib.parse.unquote(parts[1])
        if not name.endswith(".jpg") or "/" in name or "\\" in name or name.startswith(".") or "\0" in name:
            return self.answer(404, "Not Found")
        path = os.path.join(self.server.pictures, parts[0], name)
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            return self.answer(404, "Not Found")
        return self.answer(200, data, "image/jpeg")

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
    p.add_argument("--pictures", metavar="DIR", help="serve the in-house ad pictures from DIR (see make_pictures)")
    args = p.parse_args()

    _, error = load_data(args.data)
    if error:
        print(error, file=sys.stderr)
        return 2
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.data_path, server.delay, server.fail, server.quiet = args.data, args.delay, args.fail, args.quiet
    server.pictures = args.pictures
    if args.pictures and not os.path.isdir(args.pictures):
        print(f"{args.pictures}: no such folder; run build/default/make_pictures {args.data} {args.pictures}",
              file=sys.stderr)
        return 2
    print(f"serving {args.data} at http://127.0.0.1:{server.server_address[1]}{BASE_PATH}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""A settings server on 127.0.0.1 for the remote settings tests; the request path picks the answer.

Prints its port on the first line of standard output once it listens, then serves until it is stopped.
"""
import http.server
import json
import sys
import time

GOOD = {
    "BannerId": "B2",
    "VideoId": "V2",
    "AdsOnSetting": False,
    "PrimaryOnSetting": True,
    "TimeRemoveAd": 7.5,
    "EnableDelayForLevelSelectionLoadingPanel": 1,
    "ShowAdAfterLevel": 2,
}
HUGE = json.dumps({"padding": "x" * (70 * 1024)})


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body, sized=True, headers=()):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        for name, value in headers:
            self.send_header(name, value)
        if sized:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def redirect(self, location):
        self.answer(302, "", headers=[("Location", location)])

    def handle_any(self, request_body):
        path = self.path
        if path == "/good":
            self.answer(200, json.dumps(GOOD))
        elif path == "/echo":
            self.answer(200, json.dumps({"method": self.command, "got": request_body}))
        elif path.startswith("/status/"):
            self.answer(int(path[len("/status/"):]), json.dumps(GOOD))
        elif path == "/garbage":
            self.answer(200, "this is not json")
        elif path == "/array":
            self.answer(200, "[1, 2, 3]")
        elif path == "/huge":
            self.answer(200, HUGE)
        elif path == "/huge-unsized":
            self.answer(200, HUGE, sized=False)
        elif path == "/stall":
            time.sleep(30)
            self.answer(200, json.dumps(GOOD))
        elif path == "/to-ftp":
            self.redirect("ftp://127.0.0.1:1/settings.json")
        elif path == "/to-file":
            self.redirect("file:///etc/hostname")
        elif path == "/to-other-host":
            # Plain http to an address the client does not count as this machine's (it still reaches this
            # server, so only the client's own rule can refuse the answer).
            self.redirect("http://[::ffff:127.0.0.1]:%d/good" % self.server.server_address[1])
        elif path.startswith("/redirect/"):
            left = int(path[len("/redirect/"):])
            self.redirect("/redirect/%d" % (left - 1) if left > 1 else "/good")
        else:
            self.answer(404, "{}")

    def do_GET(self):
        self.handle_any("")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.handle_any(self.rfile.read(length).decode())


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

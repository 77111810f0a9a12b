"""Fake OAuth 2.0 token endpoint for the token provider's tests.

    python3 token_endpoint.py CERT KEY LOG

HTTPS on 127.0.0.1, a port the OS picks, announced as "PORT <n>" on standard
output. Every POST is logged to LOG as one JSON line {"path", "form"}; the
path chooses the answer (a good token, a rotated refresh token, or one of
the faults a token endpoint can show). Runs until SIGTERM.
"""
import json
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CERT, KEY, LOG = sys.argv[1:4]
lock = threading.Lock()
count = 0


def token(n, **extra):
    body = {"access_token": "at-%d" % n, "token_type": "Bearer", "expires_in": 3600}
    body.update(extra)
    return 200, "application/json", json.dumps(body)


# The device flow's polls answer from a script per path, one step a poll.
POLLS = {
    "/poll-ok": ["authorization_pending", "slow_down", "authorization_pending", "ok"],
    "/poll-expired": ["authorization_pending", "expired_token"],
    "/poll-denied": ["access_denied"],
    "/poll-pending": ["authorization_pending"] * 100,
    "/poll-no-refresh": ["no-refresh"],
}
polls = {}


def device(expires_in):
    return 200, "application/json", json.dumps({
        "device_code": "SECRET-device-code", "user_code": "ABCD-EFGH",
        "verification_uri": "https://login.example.test/device",
        "expires_in": expires_in, "interval": 5})


def poll(path, n):
    i = polls.get(path, 0)
    polls[path] = i + 1
    steps = POLLS[path]
    step = steps[min(i, len(steps) - 1)]
    if step == "ok":
        return token(n, refresh_token="SECRET-rt-device")
    if step == "no-refresh":
        return token(n)
    return 400, "application/json", json.dumps({"error": step})


def answer(path, n):
    if path == "/device":
        return device(900)
    if path == "/device-short":
        return device(12)
    if path == "/device-http":
        return 200, "application/json", json.dumps({
            "device_code": "d", "user_code": "u", "verification_uri": "http://x.test/",
            "expires_in": 900})
    if path in POLLS:
        return poll(path, n)
    if path == "/ok":
        return token(n)
    if path == "/rotate":
        return token(n, refresh_token="rt-rotated-%d" % n)
    if path == "/expires-string":
        return token(n, expires_in="3599")
    if path == "/html":
        return 200, "text/html", "<html><body>Service unavailable</body></html>"
    if path == "/truncated":
        return 200, "application/json", '{"access_token":"at-1","token_type":"Bea'
    if path == "/no-access-token":
        return 200, "application/json", '{"token_type":"Bearer","expires_in":3600}'
    if path == "/no-expires":
        return 200, "application/json", '{"access_token":"at-1","token_type":"Bearer"}'
    if path == "/negative-expires":
        return token(n, expires_in=-5)
    if path == "/huge-expires":
        return token(n, expires_in=10**30)
    if path == "/bad-token":
        return token(n, access_token="at 1\r\nX-Injected: yes")
    if path == "/mac-token":
        return token(n, token_type="mac")
    if path == "/invalid-grant":
        return 400, "application/json", json.dumps(
            {"error": "invalid_grant", "error_description": "AADSTS70008: the grant has expired"})
    if path == "/invalid-client":
        return 401, "application/json", json.dumps(
            {"error": "invalid_client", "error_description": "bad\r\nsecret\x1b[31m"})
    if path == "/server-error":
        return 503, "application/json", "{}"
    if path == "/big":
        return 200, "application/json", '{"pad":"' + "x" * (400 * 1024) + '"}'
    if path == "/redirect":
        return 307, "application/json", "{}"
    if path == "/slow":
        time.sleep(5)
        return token(n)
    return 404, "text/plain", "no such path"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        global count
        length = min(int(self.headers.get("Content-Length", "0")), 64 * 1024)
        form = urllib.parse.parse_qs(self.rfile.read(length).decode("ascii", "replace"),
                                     keep_blank_values=True)
        with lock:
            count += 1
            n = count
            with open(LOG, "a") as f:
                f.write(json.dumps({"path": self.path,
                                    "form": {k: v[0] for k, v in form.items()}}) + "\n")
        status, ctype, body = answer(self.path, n)
        data = body.encode()
        try:
            self.send_response(status)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(data)))
            if status == 307:
                # Where a client that follows redirects would post the form again.
                self.send_header("Location", "/ok")
            self.end_headers()
            self.wfile.write(data)
        except OSError:
            pass


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(CERT, KEY)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

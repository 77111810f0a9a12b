#!/usr/bin/env python3
"""The Linux side of KurnoMail's tests under wine: the real SMTP server.

  smtp_fixture.py start STATE_DIR SERVER_JS
  smtp_fixture.py stop STATE_DIR

"start" makes two certificate authorities with openssl (one the tests
trust through CertCAFile, one they do not), a server certificate for
localhost from each, and starts tests/net/server/server.js under node with
two STARTTLS listeners: "trusted" and "untrusted". It returns once the
server listens, leaving in STATE_DIR:

  ports.ini   [Ports] trusted=... untrusted=...
  ca.pem      the trusted authority's certificate
  mail/       <n>.eml and <n>.json for every message received
  server.pid  for "stop"

The Windows tests cannot start a Linux program, so CTest runs this as a
fixture around them. The server is started in a session of its own with
no handle on CTest's output, so that CTest does not wait for it.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import time


def openssl(state, *args):
    log = os.path.join(state, "openssl.log")
    with open(log, "ab") as out:
        rc = subprocess.call(["openssl", *args], stdout=out, stderr=out, cwd=state)
    if rc != 0:
        with open(log, encoding="utf-8", errors="replace") as f:
            sys.exit("openssl %s failed:\n%s" % (args[0], f.read()))


def make_authority(state, name):
    openssl(state, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-keyout", name + "-ca.key", "-out", name + "-ca.pem", "-days", "2",
            "-subj", "/CN=Kurno test authority " + name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")


def make_server_cert(state, name):
    ext = os.path.join(state, name + ".ext")
    with open(ext, "w") as f:
        f.write("basicConstraints=critical,CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n"
                "subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    openssl(state, "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=localhost")
    openssl(state, "x509", "-req", "-in", name + ".csr", "-CA", name + "-ca.pem", "-CAkey",
            name + "-ca.key", "-CAcreateserial", "-out", name + ".pem", "-days", "2",
            "-extfile", name + ".ext")


def start(state, server_js):
    stop(state)
    shutil.rmtree(state, ignore_errors=True)
    os.makedirs(os.path.join(state, "mail"))
    for name in ("trusted", "untrusted"):
        make_authority(state, name)
        make_server_cert(state, name)
    shutil.copyfile(os.path.join(state, "trusted-ca.pem"), os.path.join(state, "ca.pem"))

    listeners = [{
        "name": name,
        "secure": False,
        "starttls": True,
        "authOptional": True,
        "cert": {"key": os.path.join(state, name + ".key"),
                 "cert": os.path.join(state, name + ".pem")},
    } for name in ("trusted", "untrusted")]
    config = os.path.join(state, "config.json")
    with open(config, "w") as f:
        json.dump({"outDir": os.path.join(state, "mail"), "listeners": listeners}, f)

    out_path = os.path.join(state, "server.out")
    with open(out_path, "wb") as out, open(os.devnull, "rb") as devnull:
        server = subprocess.Popen(["node", server_js, config], stdin=devnull, stdout=out,
                                  stderr=subprocess.STDOUT, start_new_session=True)
    with open(os.path.join(state, "server.pid"), "w") as f:
        f.write(str(server.pid))

    # node starts in well under a second here; the bound only keeps a
    # broken installation from hanging the suite.
    ports = {}
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if server.poll() is not None:
            break
        with open(out_path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        if "READY" in text.split():
            for line in text.splitlines():
                parts = line.split()
                if len(parts) == 3 and parts[0] == "PORT":
                    ports[parts[1]] = parts[2]
            break
        time.sleep(0.05)
    if set(ports) != {"trusted", "untrusted"}:
        with open(out_path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        stop(state)
        sys.exit("the SMTP server did not start:\n" + text)
    with open(os.path.join(state, "ports.ini"), "w", newline="\r\n") as f:
        f.write("[Ports]\n")
        for name, port in sorted(ports.items()):
            f.write("%s=%s\n" % (name, port))
    print("SMTP server %d listening: %s" % (server.pid, ports))


def alive(pid):
    # The server's parent has exited, so it may linger as a zombie that
    # nobody reaps: that counts as gone.
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def stop(state):
    pid_file = os.path.join(state, "server.pid")
    try:
        with open(pid_file) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return
    os.remove(pid_file)
    # A stale file's number may belong to another process by now: only the
    # server started on this folder's configuration is stopped.
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            ours = os.path.join(state, "config.json").encode() in f.read().split(b"\0")
    except OSError:
        ours = False
    if not ours or not alive(pid):
        return
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + 10
    while alive(pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    if alive(pid):
        os.kill(pid, signal.SIGKILL)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "start":
        start(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "stop":
        stop(sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

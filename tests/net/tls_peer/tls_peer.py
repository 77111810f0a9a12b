#!/usr/bin/env python3
"""TLS peers on the Linux side for the Windows tests (run under wine), which
cannot host them themselves: their TLS library is the system's, and the
peers need a private CA and their own server.

    tls_peer.py start DIR   make the certificates, start the peers, wait
                            until they listen (a CTest fixture's set-up)
    tls_peer.py stop DIR    stop them (the fixture's clean-up)

In DIR after start:
    ca.pem          the test CA (the tests trust it through CertCAFile)
    peers.txt       "<name> <port>" per line, every peer on 127.0.0.1
    mail/           what the SMTP server received (<n>.eml and <n>.json)

The peers: the project's SMTP server (tests/net/server/server.js) with
  starttls   STARTTLS, a certificate from the test CA for localhost and
             127.0.0.1, AUTH PLAIN LOGIN CRAM-MD5 (alice / s3cret)
  implicit   implicit TLS, the same certificate, messages not parsed
  untrusted  implicit TLS, a certificate for localhost from another CA
  other      implicit TLS, a certificate from the test CA for another host
and TLS echo servers (every byte received goes back) with the test CA's
localhost certificate:
  echo       any client
  mutual     only a client with a certificate from the test CA; the client's
             is client.p12 (PKCS#12, password "segredo")
  legacy     TLS 1.0 and 1.1 only, below the clients' floor
and silent, which takes connections and never says anything.
"""
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time
import warnings

# The legacy peer's old versions are deprecated, and meant.
warnings.filterwarnings('ignore', category=DeprecationWarning)

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER_JS = os.path.join(HERE, '..', 'server', 'server.js')
WAIT_SECONDS = 60


def openssl(args, log):
    subprocess.run(['openssl'] + args, check=True, stdout=log, stderr=log)


def make_ca(dir, name, log):
    key = os.path.join(dir, name + '.key')
    pem = os.path.join(dir, name + '.pem')
    openssl(['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', pem,
             '-days', '2', '-subj', '/CN=Kurno test ' + name,
             '-addext', 'basicConstraints=critical,CA:TRUE',
             '-addext', 'keyUsage=critical,keyCertSign,cRLSign'], log)
    return key, pem


def issue(dir, name, ca, cn, san, log, usage='serverAuth'):
    """A certificate signed by `ca`; its .pem holds the CA after it, so that
    the peer can build the whole chain."""
    key = os.path.join(dir, name + '.key')
    csr = os.path.join(dir, name + '.csr')
    leaf = os.path.join(dir, name + '.leaf.pem')
    ext = os.path.join(dir, name + '.ext')
    with open(ext, 'w') as f:
        f.write('basicConstraints=CA:FALSE\n'
                'keyUsage=critical,digitalSignature,keyEncipherment\n'
                'extendedKeyUsage=' + usage + '\n'
                'subjectAltName=' + san + '\n')
    openssl(['req', '-new', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', csr,
             '-subj', '/CN=' + cn], log)
    openssl(['x509', '-req', '-in', csr, '-CA', ca[1], '-CAkey', ca[0], '-CAcreateserial',
             '-out', leaf, '-days', '2', '-sha256', '-extfile', ext], log)
    pem = os.path.join(dir, name + '.pem')
    with open(pem, 'w') as out:
        for part in (leaf, ca[1]):
            with open(part) as f:
                out.write(f.read())
    return {'key': key, 'cert': pem}


def echo_server(cert, ready, client_ca=None, legacy=False):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert['cert'], cert['key'])
    if client_ca:
        context.verify_mode = ssl.CERT_REQUIRED
        context.load_verify_locations(client_ca)
    if legacy:
        context.set_ciphers('DEFAULT:@SECLEVEL=0')
        context.minimum_version = ssl.TLSVersion.TLSv1
        context.maximum_version = ssl.TLSVersion.TLSv1_1
    listener = socket.create_server(('127.0.0.1', 0))
    ready(listener.getsockname()[1])

    def serve(conn):
        try:
            with context.wrap_socket(conn, server_side=True) as tls:
                while True:
                    data = tls.recv(65536)
                    if not data:
                        break
                    tls.sendall(data)
        except (OSError, ssl.SSLError):
            pass

    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


def silent_server(ready):
    listener = socket.create_server(('127.0.0.1', 0))
    ready(listener.getsockname()[1])
    held = []
    while True:
        conn, _ = listener.accept()
        held.append(conn)  # open, unread, until the peer goes


def serve(dir):
    """Runs the peers until SIGTERM (the daemon that start leaves behind)."""
    log = open(os.path.join(dir, 'openssl.log'), 'w')
    ca = make_ca(dir, 'ca', log)
    rogue = make_ca(dir, 'rogue-ca', log)
    local = issue(dir, 'localhost', ca, 'localhost', 'DNS:localhost,IP:127.0.0.1', log)
    untrusted = issue(dir, 'untrusted', rogue, 'localhost', 'DNS:localhost,IP:127.0.0.1', log)
    other = issue(dir, 'other', ca, 'mail.other.invalid', 'DNS:mail.other.invalid', log)
    client = issue(dir, 'client', ca, 'kurno client', 'DNS:client.test', log, 'clientAuth')
    # Algorithms every PKCS#12 reader knows, the system's included.
    openssl(['pkcs12', '-export', '-in', client['cert'], '-inkey', client['key'],
             '-out', os.path.join(dir, 'client.p12'), '-passout', 'pass:segredo',
             '-certpbe', 'PBE-SHA1-3DES', '-keypbe', 'PBE-SHA1-3DES', '-macalg', 'sha1'], log)
    auth = ['PLAIN', 'LOGIN', 'CRAM-MD5']
    config = {
        'outDir': os.path.join(dir, 'mail'),
        'greetAtOnce': True,
        'users': {'alice': 's3cret'},
        'listeners': [
            {'name': 'starttls', 'starttls': True, 'authMethods': auth, 'cert': local},
            {'name': 'implicit', 'secure': True, 'cert': local, 'parse': False},
            {'name': 'untrusted', 'secure': True, 'cert': untrusted},
            {'name': 'other', 'secure': True, 'cert': other},
        ],
    }
    config_path = os.path.join(dir, 'config.json')
    with open(config_path, 'w') as f:
        json.dump(config, f)
    node = subprocess.Popen(['node', SERVER_JS, config_path], stdout=subprocess.PIPE,
                            stderr=open(os.path.join(dir, 'node.log'), 'w'), text=True)

    def stop(*_):
        node.terminate()
        try:
            node.wait(10)
        except subprocess.TimeoutExpired:
            node.kill()
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)
    peers = []
    for line in node.stdout:
        words = line.split()
        if words[:1] == ['PORT']:
            peers.append((words[1], int(words[2])))
        elif words[:1] == ['READY']:
            break
    else:
        sys.exit('the SMTP server did not start (see node.log)')
    echoes = [('echo', {}), ('mutual', {'client_ca': ca[1]}), ('legacy', {'legacy': True})]
    for name, options in echoes:
        port = []
        started = threading.Event()
        threading.Thread(target=echo_server,
                         args=(local, lambda p: (port.append(p), started.set())),
                         kwargs=options, daemon=True).start()
        if not started.wait(WAIT_SECONDS):
            stop()
        peers.append((name, port[0]))
    port = []
    started = threading.Event()
    threading.Thread(target=silent_server, args=(lambda p: (port.append(p), started.set()),),
                     daemon=True).start()
    if not started.wait(WAIT_SECONDS):
        stop()
    peers.append(('silent', port[0]))
    with open(os.path.join(dir, 'peers.tmp'), 'w') as f:
        for name, port in peers:
            f.write('%s %d\n' % (name, port))
    os.replace(os.path.join(dir, 'peers.tmp'), os.path.join(dir, 'peers.txt'))
    while True:
        signal.pause()


def start(dir):
    stop(dir)
    shutil.rmtree(dir, ignore_errors=True)
    os.makedirs(os.path.join(dir, 'mail'))
    if not os.path.isdir(os.path.join(HERE, '..', 'server', 'node_modules', 'smtp-server')):
        sys.exit('the test server\'s packages are missing: run npm ci in tests/net/server')
    daemon = subprocess.Popen([sys.executable, os.path.abspath(__file__), 'serve', dir],
                              stdin=subprocess.DEVNULL,
                              stdout=open(os.path.join(dir, 'serve.log'), 'w'),
                              stderr=subprocess.STDOUT, start_new_session=True)
    with open(os.path.join(dir, 'pid'), 'w') as f:
        f.write(str(daemon.pid))
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        if os.path.exists(os.path.join(dir, 'peers.txt')):
            print(open(os.path.join(dir, 'peers.txt')).read(), end='')
            return
        if daemon.poll() is not None:
            break
        time.sleep(0.1)
    stop(dir)
    sys.exit('the TLS peers did not start:\n' + open(os.path.join(dir, 'serve.log')).read())


def stop(dir):
    try:
        pid = int(open(os.path.join(dir, 'pid')).read())
    except (OSError, ValueError):
        return
    try:
        os.kill(pid, signal.SIGTERM)
        for _ in range(100):
            os.kill(pid, 0)
            time.sleep(0.1)
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    os.remove(os.path.join(dir, 'pid'))


if __name__ == '__main__':
    if len(sys.argv) != 3 or sys.argv[1] not in ('start', 'stop', 'serve'):
        sys.exit(__doc__)
    {'start': start, 'stop': stop, 'serve': serve}[sys.argv[1]](os.path.abspath(sys.argv[2]))

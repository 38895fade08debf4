#!/usr/bin/env python3
"""A stand-in for the vendor's web host, for the update tests.

  vendor_server.py certs DIR
      Makes, with openssl, a test certificate authority (DIR/ca.pem), a server certificate it
      signed for 127.0.0.1 and localhost (DIR/server.pem, DIR/server.key), and a second
      authority with a server certificate of its own for the same names (DIR/other-*.pem/key).

  vendor_server.py serve --cert PEM --key KEY --port N --routes JSON --log LOG
      Serves HTTPS on 127.0.0.1:N (0: any free port) and prints "port N" once it listens. The
      routes file is read at every request, so a test changes the answers without a restart:
      {"/path": {"status": 200, "body": "text"} | {"status": 200, "file": "/path"} |
                {"status": 200, "size": bytes} | {"status": 302, "location": "https://..."}}
      A body route may also say how it is sent: "rate": N bytes a second (a trickle), "pause":
      {"after": N, "until": "/path"} (N bytes, then nothing until that file exists, at most two
      minutes, then the rest), and "length": false (no Content-Length: the body ends when the
      connection closes).
      Any other path is answered 404. Every request and every failed TLS handshake is added to
      the log as one JSON line: {"event": "request", "host": ..., "path": ..., "time": ...} or
      {"event": "handshake_failed", "reason": ..., "time": ...}.
"""
import http.server
import json
import os
import socketserver
import ssl
import subprocess
import sys
import threading
import time


def openssl(*args):
    subprocess.run(['openssl', *args], check=True, capture_output=True)


def make_authority(folder, prefix):
    key = os.path.join(folder, prefix + 'ca.key')
    pem = os.path.join(folder, prefix + 'ca.pem')
    openssl('req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '2', '-keyout', key, '-out',
            pem, '-subj', '/CN=Quillory test authority ' + prefix, '-addext',
            'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign')
    return key, pem


def make_server_cert(folder, prefix, ca_key, ca_pem):
    key = os.path.join(folder, prefix + 'server.key')
    csr = os.path.join(folder, prefix + 'server.csr')
    pem = os.path.join(folder, prefix + 'server.pem')
    ext = os.path.join(folder, prefix + 'server.ext')
    with open(ext, 'w') as f:
        f.write('subjectAltName=IP:127.0.0.1,DNS:localhost\n'
                'extendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n')
    openssl('req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-keyout', key, '-out', csr, '-subj',
            '/CN=127.0.0.1')
    openssl('x509', '-req', '-in', csr, '-CA', ca_pem, '-CAkey', ca_key, '-CAcreateserial',
            '-days', '2', '-out', pem, '-extfile', ext)


def certs(folder):
    os.makedirs(folder, exist_ok=True)
    for prefix in ('', 'other-'):
        ca_key, ca_pem = make_authority(folder, prefix)
        make_server_cert(folder, prefix, ca_key, ca_pem)


class Log:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def add(self, **entry):
        entry['time'] = time.time()
        with self.lock, open(self.path, 'a') as f:
            f.write(json.dumps(entry) + '\n')


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.server.log.add(event='request', host=self.headers.get('Host', ''), path=self.path,
                            headers={k.lower(): v for k, v in self.headers.items()})
        with open(self.server.routes) as f:
            route = json.load(f).get(self.path, {'status': 404, 'body': 'Not Found'})
        status = route.get('status', 200)
        self.send_response(status)
        if 'location' in route:
            self.send_header('Location', route['location'])
        if 'file' in route:
            size = os.path.getsize(route['file'])
        elif 'size' in route:
            size = route['size']
        else:
            body = route.get('body', '').encode()
            size = len(body)
        if route.get('length', True):
            self.send_header('Content-Length', str(size))
        else:
            self.send_header('Connection', 'close')
            self.close_connection = True
        self.end_headers()
        try:
            if 'file' in route:
                chunks = file_chunks(route['file'])
            elif 'size' in route:
                chunks = sized_chunks(size)
            else:
                chunks = [body]
            self.send_paced(chunks, route.get('rate'), route.get('pause'))
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass  # the client stopped reading: the cap on its side

    def send_paced(self, chunks, rate, pause):
        sent = 0
        for chunk in chunks:
            while chunk:
                piece = chunk[:rate] if rate else chunk
                if pause and sent < pause['after']:
                    piece = piece[:pause['after'] - sent]
                self.wfile.write(piece)
                self.wfile.flush()
                sent += len(piece)
                chunk = chunk[len(piece):]
                if pause and sent == pause['after']:
                    waited = 0
                    while not os.path.exists(pause['until']) and waited < 120:
                        time.sleep(0.05)
                        waited += 0.05
                if rate:
                    time.sleep(1)


def file_chunks(path):
    with open(path, 'rb') as f:
        while chunk := f.read(1 << 20):
            yield chunk


def sized_chunks(size):
    chunk = b'x' * (1 << 20)
    while size > 0:
        yield chunk[:min(size, len(chunk))]
        size -= len(chunk)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def process_request_thread(self, request, client_address):
        # The handshake runs here rather than at accept, so a refused certificate is seen.
        try:
            request = self.tls.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            self.log.add(event='handshake_failed', reason=str(error))
            request.close()
            return
        super().process_request_thread(request, client_address)


def serve(args):
    options = dict(zip(args[::2], args[1::2]))
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(options['--cert'], options['--key'])
    server = Server(('127.0.0.1', int(options['--port'])), Handler)
    server.tls = tls
    server.routes = options['--routes']
    server.log = Log(options['--log'])
    print('port', server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    if sys.argv[1] == 'certs':
        certs(sys.argv[2])
    elif sys.argv[1] == 'serve':
        serve(sys.argv[2:])

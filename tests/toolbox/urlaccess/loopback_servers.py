"""Servers on 127.0.0.1 for the URL tests, each bounded in time.

    loopback_servers.py ftp FOLDER USER PASSWORD SECONDS
        an FTP server whose anonymous user reads and writes FOLDER and whose USER (with
        PASSWORD) reads and writes FOLDER/USER
    loopback_servers.py https FOLDER SECONDS
        an HTTPS server with a self-signed certificate made in FOLDER, answering every GET
        with "secret"

Each prints its port on the first line of standard output, then serves until it is
terminated or SECONDS have passed.
"""
import http.server
import os
import ssl
import subprocess
import sys
import threading


def stop_after(seconds, stop):
    timer = threading.Timer(seconds, stop)
    timer.daemon = True
    timer.start()


def serve_ftp(folder, user, password, seconds):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    authorizer = DummyAuthorizer()
    home = os.path.join(folder, user)
    os.makedirs(home, exist_ok=True)
    authorizer.add_user(user, password, home, perm="elradfmw")
    authorizer.add_anonymous(folder, perm="elradfmw")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    handler.masquerade_address = None
    # A refused login is answered at once: the library's 3 s pause against password
    # guessing would only make the tests of refused logins wait.
    handler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", 0), handler)
    server.max_cons = 16
    print(server.address[1], flush=True)
    stop_after(seconds, server.close_all)
    server.serve_forever(timeout=0.2, blocking=True, handle_exit=True)


class Secret(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"secret"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


def serve_https(folder, seconds):
    certificate, key = folder + "/cert.pem", folder + "/key.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", certificate],
                   check=True, capture_output=True)
    server = http.server.HTTPServer(("127.0.0.1", 0), Secret)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    stop_after(seconds, server.shutdown)
    server.serve_forever(poll_interval=0.1)


if __name__ == "__main__":
    if sys.argv[1] == "ftp":
        serve_ftp(sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5]))
    elif sys.argv[1] == "https":
        serve_https(sys.argv[2], float(sys.argv[3]))

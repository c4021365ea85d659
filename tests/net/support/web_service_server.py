"""A stand-in for the maker's web services, for the tests only.

Serves HTTPS on 127.0.0.1 with the certificate it is given. Answers come
from a JSON file of routes (path -> {"status": n, "body": text,
"type": content type}) that the test rewrites between cases; every request
is appended to a log file as one JSON line. Prints the port, then serves
until killed.
"""
import http.server
import json
import ssl
import sys
import urllib.parse

cert, key, routes_path, log_path = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    def _answer(self, body):
        url = urllib.parse.urlsplit(self.path)
        path = "/" + url.path.lstrip("/")
        with open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"method": self.command, "path": path, "query": url.query,
                                  "headers": dict(self.headers.items()),
                                  "body": body.decode("utf-8", "replace")}) + "\n")
        with open(routes_path, encoding="utf-8") as f:
            routes = json.load(f)
        route = routes.get(path, {"status": 404, "body": "{}"})
        data = route.get("body", "").encode("utf-8")
        self.send_response(route.get("status", 200))
        self.send_header("Content-Type", route.get("type", "application/json"))
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self._answer(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self._answer(self.rfile.read(length))

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()

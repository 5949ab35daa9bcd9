"""A CardDAV/CalDAV server without collection synchronisation (RFC 6578): passes every
request on to the server behind it, but answers a sync-collection report with 501.

Usage: sync_refusing_proxy.py LISTEN_PORT TARGET_PORT; prints "ready" once it listens."""
import http.client
import http.server
import sys

TARGET_PORT = int(sys.argv[2])
HOP_BY_HOP = {"connection", "keep-alive", "transfer-encoding", "content-length"}


class Handler(http.server.BaseHTTPRequestHandler):
    def __getattr__(self, name):
        if name.startswith("do_"):
            return self.forward
        raise AttributeError(name)

    def forward(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if self.command == "REPORT" and b"sync-collection" in body:
            self.answer(501, "Not Implemented", [], b"No collection synchronisation here.\n")
            return
        target = http.client.HTTPConnection("127.0.0.1", TARGET_PORT)
        headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP_BY_HOP}
        target.request(self.command, self.path, body, headers)
        reply = target.getresponse()
        self.answer(reply.status, reply.reason, reply.getheaders(), reply.read())
        target.close()

    def answer(self, status, reason, headers, body):
        self.send_response(status, reason)
        for key, value in headers:
            if key.lower() not in HOP_BY_HOP:
                self.send_header(key, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
print("ready", flush=True)
server.serve_forever()

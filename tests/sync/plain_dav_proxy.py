"""A plainer CardDAV/CalDAV server in front of radicale, as some servers are: no well-known
addresses (404), no collection synchronisation (501 to a sync-collection report) and no ETag
in the answer to a PUT. Every other request goes on to radicale unchanged.

Usage: plain_dav_proxy.py LISTEN_PORT TARGET_PORT; prints "ready" once it listens."""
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
        if self.path.startswith("/.well-known/"):
            self.answer(404, "Not Found", [], b"")
            return
        if self.command == "REPORT" and b"sync-collection" in body:
            self.answer(501, "Not Implemented", [], b"No collection synchronisation here.\n")
            return
        target = http.client.HTTPConnection("127.0.0.1", TARGET_PORT)
        headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP_BY_HOP}
        target.request(self.command, self.path, body, headers)
        reply = target.getresponse()
        kept = [(k, v) for k, v in reply.getheaders()
                if not (self.command == "PUT" and k.lower() == "etag")]
        self.answer(reply.status, reply.reason, kept, reply.read())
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

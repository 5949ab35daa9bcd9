#!/usr/bin/python3
"""A one-purpose HTTP server on 127.0.0.1 for the version check's failure cases.

Usage: odd_http_server.py MODE [FILE]; prints "PORT <n>" once it listens.
  short     announces 50 bytes, sends 4 and closes
  nolength  sends a body without Content-Length and closes
  silent    accepts and never answers
  record    writes the request it got to FILE and answers "1.0"
"""
import os
import socket
import sys
import time

mode = sys.argv[1]
record_file = sys.argv[2] if len(sys.argv) > 2 else None

server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(5)
print("PORT", server.getsockname()[1], flush=True)

held = []
while True:
    conn, _ = server.accept()
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = conn.recv(4096)
        if not chunk:
            break
        request += chunk
    if mode == "silent":
        held.append(conn)
        continue
    if mode == "short":
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 50\r\n\r\n1.1\n")
    elif mode == "nolength":
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n1.1\n")
    elif mode == "record":
        with open(record_file + ".part", "wb") as f:
            f.write(request)
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\n1.0\r\n")
        os.replace(record_file + ".part", record_file)
    time.sleep(0.05)
    conn.close()

#!/usr/bin/env python3
"""Writes the backup benchmark's data folder: about 150 MB of JPEG-like incompressible
pictures (300 files), 40 MB of text-like data and 10 MB of small files."""
import os
import random
import sys

root = sys.argv[1]
rng = random.Random(2026)
words = [w.encode() for w in (
    "appointment birthday contact diary reminder schedule launcher meeting call note "
    "Monday Tuesday Wednesday Thursday Friday Saturday Sunday January February March "
    "the of and to in is for with on at by from street city country phone mobile e-mail "
    "interests category blood type zodiac age picture remember dentist lunch project").split()]


def text(size):
    out = bytearray()
    while len(out) < size:
        line = b" ".join(rng.choice(words) for _ in range(rng.randint(4, 14)))
        out += line + b"\r\n"
    return bytes(out[:size])


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


for i in range(300):
    header = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    write(f"{root}/Pictures/album{i // 50}/photo{i:03}.jpg", header + os.urandom(500 * 1024 - len(header)))
for i in range(40):
    write(f"{root}/Documents/notes{i:02}.txt", text(1024 * 1024))
for i in range(2500):
    write(f"{root}/Small/set{i // 100:02}/item{i:04}.dat", text(4096))

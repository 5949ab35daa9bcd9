#!/usr/bin/env python3
"""Writes the backup benchmark's data.
  make_data.py tree FOLDER   a 200 MiB mixed tree of 11,664 files: 300 JPEG-like incompressible
                             pictures (117 MiB), 40 text documents (40 MiB) and 11,324 small
                             text files (44 MiB) in 114 folders
  make_data.py big FOLDER    one 500 MiB file of text and incompressible stretches, 1 MiB each
"""
import os
import random
import sys

rng = random.Random(2026)
words = [w.encode() for w in (
    "appointment birthday contact diary reminder schedule launcher meeting call note "
    "Monday Tuesday Wednesday Thursday Friday Saturday Sunday January February March "
    "the of and to in is for with on at by from street city country phone mobile e-mail "
    "interests category blood type zodiac age picture remember dentist lunch project").split()]
MiB = 1024 * 1024


def text(size):
    out = bytearray()
    while len(out) < size:
        out += b" ".join(rng.choice(words) for _ in range(rng.randint(4, 14))) + b"\r\n"
    return bytes(out[:size])


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def tree(root):
    header = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    for i in range(300):
        write(f"{root}/Pictures/album{i // 50}/photo{i:03}.jpg", header + os.urandom(400 * 1024 - len(header)))
    for i in range(40):
        write(f"{root}/Documents/notes{i:02}.txt", text(MiB))
    pool = text(2 * MiB)
    for i in range(11324):
        start = rng.randrange(len(pool) - 8192)
        write(f"{root}/Small/set{i // 100:03}/item{i:05}.dat", pool[start:start + rng.randint(2048, 6144)])


def big(root):
    texts = [text(MiB) for _ in range(8)]
    os.makedirs(root, exist_ok=True)
    with open(f"{root}/mailbox.mbox", "wb") as f:
        for i in range(500):
            f.write(texts[i % 8] if i % 2 == 0 else os.urandom(MiB))


{"tree": tree, "big": big}[sys.argv[1]](sys.argv[2])

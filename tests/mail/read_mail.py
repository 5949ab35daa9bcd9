"""Parses a saved mail with Python's email module and prints what a test compares, as JSON.

Usage: /usr/bin/python3 read_mail.py FILE
"""
import base64
import email
import email.policy
import json
import sys

with open(sys.argv[1], "rb") as source:
    message = email.message_from_bytes(source.read(), policy=email.policy.default)

parts = []
body = None
for part in message.walk():
    if part.is_multipart():
        continue
    if part.get_filename():
        parts.append({"filename": part.get_filename(),
                      "data": base64.b64encode(part.get_payload(decode=True)).decode()})
    elif body is None:
        body = part.get_content()

print(json.dumps({
    "subject": str(message["subject"]),
    "from": str(message["from"]),
    "to": str(message["to"]),
    "headers": list(message.keys()),
    "defects": len(message.defects),
    "body": body,
    "attachments": parts,
}))

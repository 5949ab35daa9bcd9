#!/usr/bin/python3
"""The yardstick for the first sync: sends every card of a vCard file to an address book with
one plain HTTP PUT each (If-None-Match: *, a fresh UID), over one kept-alive connection, as a
short script with the standard library would. Prints the seconds the sending took.

usage: plain_upload.py CARDS.vcf ADDRESS_BOOK_URL USER PASSWORD"""
import base64
import http.client
import sys
import time
import urllib.parse
import uuid


def main():
    cards_path, book, user, password = sys.argv[1:5]
    with open(cards_path, encoding="utf-8") as f:
        text = f.read().replace("\r\n", "\n")
    cards = ["BEGIN:VCARD" + part for part in text.split("BEGIN:VCARD")[1:]]
    url = urllib.parse.urlsplit(book)
    auth = "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()
    connection = http.client.HTTPConnection(url.hostname, url.port, timeout=30)
    path = url.path if url.path.endswith("/") else url.path + "/"
    started = time.monotonic()
    for card in cards:
        uid = str(uuid.uuid4())
        body = card.replace("END:VCARD", f"UID:{uid}\nEND:VCARD").replace("\n", "\r\n").encode()
        connection.request("PUT", f"{path}{uid}.vcf", body=body,
                           headers={"Authorization": auth, "If-None-Match": "*",
                                    "Content-Type": "text/vcard; charset=utf-8"})
        response = connection.getresponse()
        response.read()
        if response.status not in (200, 201, 204):
            sys.exit(f"PUT answered {response.status} {response.reason}")
    print(f"{time.monotonic() - started:.3f}")


if __name__ == "__main__":
    main()

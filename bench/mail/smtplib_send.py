"""The yardstick for the mail benchmark: Python's smtplib sending the same mail.

Usage: /usr/bin/python3 smtplib_send.py HOST PORT ATTACHMENT
Each line "send" on stdin builds the mail (a short UTF-8 body and the attachment, base64)
and sends it; the answer is one line: "<wall seconds> <CPU seconds>" of that send.
"""
import os
import smtplib
import sys
import time
from email.message import EmailMessage


def build(attachment):
    message = EmailMessage()
    message["From"] = "Bench Sender <sender@example.org>"
    message["To"] = "<receiver@example.org>"
    message["Subject"] = "Bench mail"
    message.set_content("A mail with an attachment.\n-- \nThe sender\n", charset="utf-8", cte="base64")
    with open(attachment, "rb") as data:
        message.add_attachment(data.read(), maintype="application", subtype="octet-stream",
                               filename=os.path.basename(attachment))
    return message


def main():
    host, port, attachment = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    for line in sys.stdin:
        if line.strip() != "send":
            continue
        wall, cpu = time.perf_counter(), time.process_time()
        with smtplib.SMTP(host, port) as client:
            client.send_message(build(attachment))
        print("%f %f" % (time.perf_counter() - wall, time.process_time() - cpu), flush=True)


if __name__ == "__main__":
    main()

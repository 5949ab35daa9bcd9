#!/usr/bin/python3
"""Prints every card and event radicale keeps in the collection folders given, as read by vobject."""
import os
import sys

import vobject

for folder in sys.argv[1:]:
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if name.endswith(".vcf"):
            with open(path, encoding="utf-8") as f:
                card = vobject.readOne(f.read())
            tel = card.tel.value if hasattr(card, "tel") else ""
            print(f"card: {card.n.value.given} {card.n.value.family}; {tel}")
        elif name.endswith(".ics"):
            with open(path, encoding="utf-8") as f:
                calendar = vobject.readOne(f.read())
            event = calendar.vevent
            print(f"event: {event.summary.value}; {event.dtstart.value.isoformat(sep=' ')}")

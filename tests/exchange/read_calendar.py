#!/usr/bin/python3
"""Reads an iCalendar file with vobject, independently of Quillory, and prints one line per
VEVENT: summary|categories|start (UTC "YYYY-MM-DD HH:MM", or the date of an all-day
event)|alarm action|the first three occurrences of its recurrence, comma-separated."""
import datetime
import sys
import vobject

with open(sys.argv[1], encoding='utf-8') as f:
    calendar = vobject.readOne(f.read())
for event in calendar.vevent_list:
    start = event.dtstart.value
    if isinstance(start, datetime.datetime):
        start_text = start.astimezone(datetime.timezone.utc).strftime('%Y-%m-%d %H:%M')
    else:
        start_text = start.isoformat()
    categories = ','.join(event.categories.value) if hasattr(event, 'categories') else ''
    action = event.valarm.action.value if hasattr(event, 'valarm') else ''
    occurrences = ''
    if hasattr(event, 'rrule'):
        occurrences = ','.join(d.date().isoformat() if isinstance(d, datetime.datetime) else d.isoformat()
                               for d in list(event.getrruleset())[:3])
    print('|'.join([event.summary.value, categories, start_text, action, occurrences]))

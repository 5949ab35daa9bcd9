#!/usr/bin/python3
"""Reads a vCard file with vobject, independently of Quillory, and prints each card as the
contact fields it stands for: one "Field=value" line each (line breaks as \\n), cards
separated by a line "--". Used by the exchange tests to check what Quillory writes."""
import base64
import io
import sys
import vobject
import vobject.base


def first(card, name):
    items = card.contents.get(name.lower(), [])
    return items[0] if items else None


def types(item):
    values = []
    for v in item.params.get('TYPE', []):
        values += [t.strip().lower() for t in v.split(',')]
    return values


def raw_photos(text):
    """vobject 0.9.6 cuts a vCard 4.0 data: URI at its comma; its line parser keeps it whole."""
    photos = []
    for line, _ in vobject.base.getLogicalLines(io.StringIO(text)):
        name, params, value, group = vobject.base.parseLine(line)
        if name.upper() == 'BEGIN':
            photos.append(None)
        elif name.upper() == 'PHOTO':
            photos[-1] = value
    return photos


def main(path):
    with open(path, encoding='utf-8') as f:
        text = f.read()
    photos = raw_photos(text)
    for index, card in enumerate(vobject.readComponents(text, validate=False)):
        out = {}
        n = first(card, 'n')
        if n is not None:
            out['SurName'], out['FirstName'], out['MiddleName'] = n.value.family, n.value.given, n.value.additional
        for name, field in (('nickname', 'NickName'), ('url', 'HomePageURL'), ('note', 'Notes'),
                            ('x-quillory-blood-type', 'BloodType'), ('x-quillory-interests', 'Interests'),
                            ('categories', 'Category')):
            item = first(card, name)
            if item is not None:
                out[field] = ','.join(item.value) if isinstance(item.value, list) else item.value
        gender = first(card, 'gender') or first(card, 'x-gender')
        if gender is not None:
            g = gender.value[0] if isinstance(gender.value, list) else gender.value
            out['Gender'] = {'M': 'Male', 'F': 'Female'}.get(g, g)
        for tel in card.contents.get('tel', []):
            kind = types(tel)[0]
            out[{'cell': 'MobilePhone', 'home': 'HomePhone', 'work': 'WorkPhone', 'fax': 'Fax'}[kind]] = tel.value
        for i, email in enumerate(card.contents.get('email', [])):
            out['EmailAddress%d' % (i + 1)] = email.value
        adr = first(card, 'adr')
        if adr is not None:
            out['HomeStreetAddress'], out['City'], out['Country'] = adr.value.street, adr.value.city, adr.value.country
        impp = first(card, 'impp')
        if impp is not None:
            out['ICQUin'] = impp.value.split(':', 1)[1]
        bday = first(card, 'bday')
        if bday is not None:
            v = bday.value.replace('-', '')
            out['BirthDate'] = ('1604' + v if len(v) == 4 else v)
        photo = first(card, 'photo')
        if photo is not None:
            value = photo.value
            if photos[index].startswith('data:'):
                value = base64.b64decode(photos[index].split(',', 1)[1])
            out['PictureBytes'] = str(len(value))
        for field in sorted(out):
            print('%s=%s' % (field, str(out[field]).replace('\r\n', '\n').replace('\n', '\\n')))
        print('--')


main(sys.argv[1])

#pragma once

#include <QByteArray>
#include <QtEndian>

// Two small Windows metafiles of our own making, each a red square of 80 by 80 units on a
// 100 by 100 picture: an enhanced one (EMF) and an old-style one with a placeable header (WMF).
namespace MetafileFixtures {

class Writer {
public:
    Writer& u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        m_bytes.append(b, 2);
        return *this;
    }
    Writer& u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
        return *this;
    }
    Writer& i32(qint32 v) { return u32(quint32(v)); }
    QByteArray& bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

inline QByteArray emf() {
    constexpr quint32 red = 0x000000FF; // COLORREF 0x00BBGGRR
    Writer w;
    // EMR_HEADER, 88 bytes.
    w.u32(1).u32(88).i32(0).i32(0).i32(99).i32(99);   // type, size, bounds in pixels
    w.i32(0).i32(0).i32(2646).i32(2646);               // frame in 0.01 mm
    w.u32(0x464D4520).u32(0x10000);                    // " EMF", version
    w.u32(88 + 24 + 12 + 24 + 20).u32(5).u16(2).u16(0); // bytes, records, handles, reserved
    w.u32(0).u32(0).u32(0);                            // description, palette
    w.i32(1024).i32(768).i32(270).i32(203);            // device in pixels and millimetres
    w.u32(39).u32(24).u32(1).u32(0).u32(red).u32(0);   // EMR_CREATEBRUSHINDIRECT, solid red
    w.u32(37).u32(12).u32(1);                          // EMR_SELECTOBJECT
    w.u32(43).u32(24).i32(10).i32(10).i32(90).i32(90); // EMR_RECTANGLE
    w.u32(14).u32(20).u32(0).u32(16).u32(20);          // EMR_EOF
    return w.bytes();
}

inline QByteArray wmf() {
    Writer w;
    // Placeable header: key, handle, bounds (left, top, right, bottom), units per inch, reserved.
    const quint16 placeable[] = {0xCDD7, 0x9AC6, 0, 0, 0, 100, 100, 96, 0, 0};
    quint16 checksum = 0;
    for (const quint16 word : placeable) {
        w.u16(word);
        checksum ^= word;
    }
    w.u16(checksum);
    // Header: memory metafile, 9 words, version 3, size in words, 1 object, largest record, 0.
    w.u16(1).u16(9).u16(0x0300).u32(9 + 5 + 5 + 7 + 4 + 7 + 3).u16(1).u32(7).u16(0);
    w.u32(5).u16(0x020B).u16(0).u16(0);                     // SETWINDOWORG y, x
    w.u32(5).u16(0x020C).u16(100).u16(100);                 // SETWINDOWEXT y, x
    w.u32(7).u16(0x02FC).u16(0).u32(0x000000FF).u16(0);     // CREATEBRUSHINDIRECT solid red
    w.u32(4).u16(0x012D).u16(0);                            // SELECTOBJECT
    w.u32(7).u16(0x041B).u16(90).u16(90).u16(10).u16(10);   // RECTANGLE bottom, right, top, left
    w.u32(3).u16(0x0000);                                   // EOF
    return w.bytes();
}

} // namespace MetafileFixtures

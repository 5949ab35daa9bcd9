#pragma once

#include <QIODevice>

// A write-only device that keeps nothing: extracting into it checks a member (its stream
// and, with CheckCRC, its CRC-32) without storing it anywhere.
class DiscardDevice : public QIODevice {
public:
    DiscardDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override { return size; }
};

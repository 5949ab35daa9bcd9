#pragma once

#include <QString>

// The tips of the day, numbered 1 to TipCount, as the tip dialog shows them.
struct Tip {
    QString heading;
    QString text;
};

namespace Tips {
inline constexpr int TipCount = 21;

// number is 1 to TipCount.
const Tip& tip(int number);
// The tip after `number`: back to 1 after the last, and 1 for anything out of range ("Tip No"
// is 0 before the first tip).
int next(int number);
} // namespace Tips

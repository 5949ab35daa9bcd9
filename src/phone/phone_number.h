#pragma once

#include <QString>
#include <QUrl>

// Checks on a number before it leaves the program, wherever it came from (typed, a contact's
// field, a reminder's text).
namespace PhoneNumber {

// A number is sent as typed, but never with a control character: a carriage return or line
// feed inside it would end the dial command and start another modem command.
bool hasControlCharacter(const QString& number);
// What the user is told when a number is refused for that.
QString controlCharacterMessage();

// The number as a tel: link for the desktop's calling applications. Spaces are left out (a
// tel: link has none); digits, "+", "*", "#" and the separators "-", ".", "(", ")" stay.
QUrl telLink(const QString& number);

} // namespace PhoneNumber

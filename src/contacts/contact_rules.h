#pragma once

#include <QString>
#include <optional>

// The Contact Manager's plain rules, kept apart from its controls so they can be tried alone.
namespace ContactRules {

// "Contact Manager - " and the names as the edit boxes hold them.
QString caption(const QString& firstName, const QString& surname);

// Age in whole years on today for a birth date, both "MM.DD.YYYY" texts. nullopt: the text is
// not a whole date (the shown age stays as it is). A birth date after today gives no age
// either: the window shows nothing rather than a negative number.
struct Age {
    enum class Kind { Blank, Unchanged, Future, Years };
    Kind kind = Kind::Blank;
    int years = 0;
};
Age age(const QString& birthText, const QString& todayText);

// The cell of the zodiac strip (1 Aries .. 12 Pisces, 0 for none) for a birth date text, and
// the sign's name for a cell (empty for 0).
int zodiacCell(const QString& birthText);
QString zodiacName(int cell);

// A typed lower-case a to z becomes a capital at the start of the text or after a space.
QChar capitalTyped(QChar typed, const QString& textBeforeCaret);

// The address the home-page button opens: "http://" in front unless the text has a scheme
// of its own, whatever its case.
QString homePageAddress(const QString& text);

// The contact's interests with one more line, lines separated by CR LF.
QString appendInterest(const QString& interests, const QString& interest);

// The picture copy's path: the data folder, first name + " " + surname, and the extension of
// the chosen picture. The names are user text: whatever cannot stand in a file name inside
// the folder (separators, control characters, a leading dot) is replaced by "_".
QString pictureCopyPath(const QString& dataDir, const QString& firstName, const QString& surname,
                        const QString& picturePath);

} // namespace ContactRules

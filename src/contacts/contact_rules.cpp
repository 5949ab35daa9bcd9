/*
 * Pure rules for the Contact Manager, each computed only from its arguments: the caption, age and
 * zodiac sign from "MM.DD.YYYY" texts, capitalising typed letters, home-page addresses, interest
 * lines and the picture copy's path. The date rules share parts(), and the zodiac rules share the
 * signs table, whose order fixes the cell numbers.
 */
#include "contact_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>

namespace ContactRules {

QString caption(const QString& firstName, const QString& surname) {
    const QString prefix = QStringLiteral("Contact Manager - ");
    if (firstName.isEmpty() && surname.isEmpty())
        return prefix + QStringLiteral("No name available");
    // An empty first name gives only the surname; otherwise the caption is the first name, a space
    // and the surname.
    if (firstName.isEmpty())
        return prefix + surname;
    return prefix + firstName + QLatin1Char(' ') + surname;
}

namespace {

struct DateParts {
    int month = 0;
    int day = 0;
    int year = 0;
};

// Reads month, day and year from characters 0-1, 3-4 and 6-9 of a ten-character text, without
// looking at the characters in between. Any other length, or a field that is not a number, gives
// nullopt.
std::optional<DateParts> parts(const QString& text) {
    if (text.size() != 10)
        return std::nullopt;
    bool okMonth = false;
    bool okDay = false;
    bool okYear = false;
    const DateParts result{text.mid(0, 2).toInt(&okMonth), text.mid(3, 2).toInt(&okDay),
                           text.mid(6, 4).toInt(&okYear)};
    if (!okMonth || !okDay || !okYear)
        return std::nullopt;
    return result;
}

struct Sign {
    const char* name;
    int firstMonth;
    int firstDay;
    int secondMonth;
    int lastDay;
};
// Each sign runs from firstMonth/firstDay to secondMonth/lastDay, and its index + 1 is its cell
// number, so the order must stay Aries to Pisces.
constexpr std::array<Sign, 12> signs{{
    {"Aries", 3, 21, 4, 19},
    {"Taurus", 4, 20, 5, 20},
    {"Gemini", 5, 21, 6, 21},
    {"Cancer", 6, 22, 7, 22},
    {"Leo", 7, 23, 8, 22},
    {"Virgo", 8, 23, 9, 22},
    {"Libra", 9, 23, 10, 23},
    {"Scorpio", 10, 24, 11, 21},
    {"Sagittarius", 11, 22, 12, 21},
    {"Capricorn", 12, 22, 1, 20},
    {"Aquarius", 1, 21, 2, 18},
    {"Pisces", 2, 19, 3, 20},
}};

} // namespace

Age age(const QString& birthText, const QString& todayText) {
    if (birthText.isEmpty())
        return {Age::Kind::Blank, 0};
    const auto birth = parts(birthText);
    const auto today = parts(todayText);
    if (!birth || !today)
        return {Age::Kind::Unchanged, 0};
    // Example: born 05.20.1990 and today 05.19.2024 gives 34 years. The month is the same and day
    // 19 < 20, so one year is taken off, giving 33.
    int years = today->year - birth->year;
    if (today->month < birth->month || (today->month == birth->month && today->day < birth->day))
        --years;
    if (years < 0)
        return {Age::Kind::Future, 0};
    return {Age::Kind::Years, years};
}

int zodiacCell(const QString& birthText) {
    const auto birth = parts(birthText);
    if (!birth)
        return 0;
    for (size_t i = 0; i < signs.size(); ++i) {
        const Sign& s = signs[i];
        // Because both ends are matched by month, Capricorn can span the year end. For example,
        // 01.10.1990 matches Capricorn's second month with 10 <= 20, giving cell 10. A month
        // outside 1 to 12 matches no sign and gives 0.
        if ((birth->month == s.firstMonth && birth->day >= s.firstDay) ||
            (birth->month == s.secondMonth && birth->day <= s.lastDay))
            return int(i) + 1;
    }
    return 0;
}

QString zodiacName(int cell) {
    if (cell < 1 || cell > int(signs.size()))
        return QString();
    return QString::fromLatin1(signs[size_t(cell - 1)].name);
}

QChar capitalTyped(QChar typed, const QString& textBeforeCaret) {
    const bool atWordStart = textBeforeCaret.isEmpty() || textBeforeCaret.back() == QLatin1Char(' ');
    // Only ASCII a to z are raised; any other character passes through unchanged.
    if (atWordStart && typed >= QLatin1Char('a') && typed <= QLatin1Char('z'))
        return typed.toUpper();
    return typed;
}

QString homePageAddress(const QString& text) {
    // "scheme://" in any case; "www.example.org:8080" has a colon but no scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (scheme.match(text).hasMatch())
        return text;
    return QStringLiteral("http://") + text;
}

QString appendInterest(const QString& interests, const QString& interest) {
    const QString lineBreak = QStringLiteral("\r\n");
    // Example: "Golf\r\n" plus "Chess" gives "Golf\r\nChess\r\n", but "Golf" plus "Chess" gives
    // "Golf\r\nChess".
    if (interests.isEmpty() || interests.endsWith(QLatin1Char('\n')))
        return interests + interest + lineBreak;
    return interests + lineBreak + interest;
}

QString pictureCopyPath(const QString& dataDir, const QString& firstName, const QString& surname,
                        const QString& picturePath) {
    const QString fileName = QFileInfo(picturePath).fileName();
    // The extension comes from the last dot, so "a.tar.gz" gives ".gz" and a name without a dot
    // gives no extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    QString name = firstName + QLatin1Char(' ') + surname + (dot >= 0 ? fileName.mid(dot) : QString());
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    // Example: first name ".x", surname "Lee" and picture "a.jpg" give "_x Lee.jpg" in the data
    // folder.
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return QDir(dataDir).filePath(name);
}

} // namespace ContactRules

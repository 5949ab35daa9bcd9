#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// One content line of a vCard, decoded: quoted-printable and charsets of version 2.1 are
// undone, base64 values are kept as bytes. Text values keep their backslash escapes until a
// reader asks for text() or components(), because only then is it known which separators
// count.
struct VCardProperty {
    QString group;                               // "item1" of "item1.EMAIL", else empty
    QString name;                                // upper case: "TEL"
    QList<std::pair<QString, QString>> params;   // names upper case, one entry per value
    QString value;                               // as written, escapes kept
    QByteArray binary;                           // decoded base64 value, when it was one
    int line = 0;                                // where the property starts in its file

    bool isBinary() const { return !binary.isNull(); }
    // Values of a parameter ("TYPE"), lower case; version 2.1's bare "TEL;CELL" counts as TYPE.
    QStringList param(const QString& name) const;
    bool hasType(const QString& type) const { return param(QStringLiteral("TYPE")).contains(type); }
    // Smaller is preferred: PREF=1 or TYPE=pref first, no preference last.
    int preference() const;

    QString text() const;                // the whole value unescaped
    QStringList components() const;     // split at unescaped ';', each unescaped
    QStringList listValues() const;     // split at unescaped ',', each unescaped
};

struct VCard {
    QString version; // "2.1", "3.0" or "4.0"
    std::vector<VCardProperty> properties;
    int line = 0;    // its BEGIN line
};

namespace VCardText {

// Backslash escapes of text values: "\n", "\,", "\;", "\\".
QString escape(const QString& text);
QString unescape(const QString& text);
// Components joined by ';', each escaped.
QString structured(const QStringList& components);

} // namespace VCardText

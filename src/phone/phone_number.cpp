/*
 * Checks numbers for characters that must not reach a modem and turns numbers into tel: links.
 */
#include "phone_number.h"

namespace PhoneNumber {

bool hasControlCharacter(const QString& number) {
    for (const QChar c : number) {
        // Other_Control covers carriage return, line feed and tab; the Unicode line and paragraph
        // separators are tested on their own because their category is not a control one.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

QString controlCharacterMessage() {
    return QStringLiteral("The phone number contains a control character (such as a line break), which "
                          "would reach the modem as a command. Nothing was dialled; correct the number.");
}

QUrl telLink(const QString& number) {
    QString compact = number;
    compact.remove(QLatin1Char(' '));
    QUrl link;
    link.setScheme(QStringLiteral("tel"));
    // DecodedMode takes the text literally and leaves any needed encoding to QUrl; example: "+1
    // 555 0100" becomes tel:+15550100.
    link.setPath(compact, QUrl::DecodedMode);
    return link;
}

} // namespace PhoneNumber

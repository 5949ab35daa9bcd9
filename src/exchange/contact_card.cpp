/*
 * has counts a field as missing when it is absent, invalid or an empty string; displayName uses
 * the nickname only when the first name and surname are both blank.
 */
#include "contact_card.h"

bool ContactCard::has(const QString& field) const {
    const auto it = fields.constFind(field);
    return it != fields.constEnd() && it->isValid() && !(it->typeId() == QMetaType::QString && it->toString().isEmpty());
}

QString ContactCard::displayName() const {
    const QString name = QStringList{text(QStringLiteral("FirstName")), text(QStringLiteral("SurName"))}
                             .join(QLatin1Char(' '))
                             .trimmed();
    return name.isEmpty() ? text(QStringLiteral("NickName")) : name;
}

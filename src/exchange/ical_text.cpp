/*
 * Thin helpers over libical's C interface. Component owns an icalcomponent and frees it with
 * icalcomponent_free. newCalendar starts a VCALENDAR, serialize copies libical's text into a
 * QByteArray, and uid derives a repeatable identifier from a seed.
 */
#include "ical_text.h"

#include <QCryptographicHash>
#include <libical/ical.h>

namespace IcalText {

void ComponentFree::operator()(icalcomponent* component) const {
    icalcomponent_free(component);
}

Component newCalendar() {
    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Zelmo//Quillory//EN"));
    return calendar;
}

QByteArray serialize(icalcomponent* calendar) {
    // The _r variant hands back a buffer the caller must free; it is copied and freed at once.
    char* text = icalcomponent_as_ical_string_r(calendar);
    const QByteArray bytes(text);
    icalmemory_free_buffer(text);
    return bytes;
}

QString text(const char* utf8) {
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

QString uid(const QString& seed) {
    // The same seed always yields the same UID: the hex SHA-1 of its UTF-8 bytes followed by a
    // fixed suffix.
    return QString::fromLatin1(QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha1).toHex()) +
           QStringLiteral("@quillory");
}

} // namespace IcalText

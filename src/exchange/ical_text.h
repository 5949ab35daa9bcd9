#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <memory>

struct icalcomponent_impl;
typedef struct icalcomponent_impl icalcomponent;

// Small helpers over libical's C interface shared by the calendar writers and reader.
namespace IcalText {

struct ComponentFree {
    void operator()(icalcomponent* component) const;
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// A VCALENDAR with VERSION 2.0 and our PRODID.
Component newCalendar();
QByteArray serialize(icalcomponent* calendar);
QString text(const char* utf8);
// A stable identifier for an exported item, from what makes it itself.
QString uid(const QString& seed);

} // namespace IcalText

/*
 * Builds the time and date fields of the event wizards. OptionalDateEdit treats its lowest allowed
 * date as a blank field, and turns a typed two-digit year into four digits before the base class
 * parses the text. WizardTimeFields lays out a masked time line edit, that date edit and a
 * current-time label, and re-emits a change in either field as changed(). The label follows the
 * shared second tick only while the widget is shown: showEvent() connects to the tick and
 * hideEvent() drops that connection. checkTime() is a pure check of the masked time text, which
 * callers run when the user presses Next.
 */
#include "wizard_frame_time_fields.h"

#include "core/clock.h"
#include "core/date_text.h"
#include "core/second_tick.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
const QDate emptyDate(1899, 12, 30);
} // namespace

OptionalDateEdit::OptionalDateEdit(QWidget* parent)
    : QDateEdit(parent) {
    setDisplayFormat(u"MM.dd.yyyy"_s);
    setCalendarPopup(true);
    // The lowest date stands for "no date" and shows as a blank field.
    setMinimumDate(emptyDate);
    setSpecialValueText(u" "_s);
    // The drop-down calendar has its own lower bound, so its pages start in 2000 rather than at
    // the blank date that the edit itself allows.
    calendarWidget()->setMinimumDate(QDate(2000, 1, 1));
    // The edit starts blank, so a wizard page opens with no date chosen and isEmpty() is true
    // until the user picks one.
    clear();
}

void OptionalDateEdit::clear() {
    setDate(emptyDate);
}

QValidator::State OptionalDateEdit::validate(QString& input, int& pos) const {
    // A two-digit year is still being typed, or is complete for fixup().
    static const QRegularExpression shortYear(u"^\\d\\d\\.\\d\\d\\.\\d\\d$"_s);
    // Returning Intermediate keeps a "MM.dd.yy" entry from being rejected outright, so the spin
    // box passes it to fixup() when editing finishes.
    if (shortYear.match(input).hasMatch())
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void OptionalDateEdit::fixup(QString& input) const {
    static const QRegularExpression shortYear(u"^(\\d\\d\\.\\d\\d\\.)(\\d\\d)$"_s);
    const QRegularExpressionMatch match = shortYear.match(input);
    if (match.hasMatch()) {
        const int year = match.captured(2).toInt();
        // Years below 50 go to the 2000s and the rest to the 1900s: "03.15.07" becomes
        // "03.15.2007", and "03.15.72" becomes "03.15.1972".
        input = match.captured(1) + QString::number(year < 50 ? 2000 + year : 1900 + year);
        return;
    }
    QDateEdit::fixup(input);
}

WizardTimeFields::TimeCheck WizardTimeFields::checkTime(const QString& text) {
    // The text is the masked display text, so the untouched "  :  " passes this size-and-colon
    // test and is then reported as Blank by the digit loop.
    if (text.size() != 5 || text.at(2) != u':')
        return TimeCheck::Blank;
    for (int i : {0, 1, 3, 4}) {
        if (!text.at(i).isDigit())
            return TimeCheck::Blank;
    }
    // Ranges are checked only once all four digits are present: "24:00" and "07:60" are
    // OutOfRange, while "23:59" and "00:00" are Valid.
    if (QStringView(text).left(2).toInt() > 23 || QStringView(text).mid(3, 2).toInt() > 59)
        return TimeCheck::OutOfRange;
    return TimeCheck::Valid;
}

WizardTimeFields::WizardTimeFields(SecondTick& tick, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_tick(tick)
    , m_clock(clock) {
    m_time = new QLineEdit(this);
    m_time->setObjectName(u"TimeEdit"_s);
    // Every position may stay blank while typing; Next checks the digits.
    m_time->setInputMask(u"00:00; "_s);
    m_time->setMaximumWidth(m_time->fontMetrics().horizontalAdvance(u"00:00"_s) * 2);
    m_date = new OptionalDateEdit(this);
    m_date->setObjectName(u"DateEdit"_s);
    m_now = new QLabel(this);
    m_now->setObjectName(u"CurrentTimeLabel"_s);
    showCurrentTime();

    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addRow(u"Activate Time :"_s, m_time);
    layout->addRow(u"Activate Date :"_s, m_date);
    layout->addRow(m_now);

    connect(m_time, &QLineEdit::textChanged, this, &WizardTimeFields::changed);
    connect(m_date, &QDateEdit::dateChanged, this, &WizardTimeFields::changed);
}

QString WizardTimeFields::timeText() const {
    // The text with its blanks, as the mask shows it: "  :  " when untouched.
    return m_time->displayText();
}

void WizardTimeFields::setTimeText(const QString& text) {
    m_time->setText(text);
}

bool WizardTimeFields::isFilled() const {
    // An untouched time field or a blank date is enough to keep the page from going on. A partly
    // typed time counts as filled here and is caught later by checkTime().
    return timeText() != emptyTime() && !m_date->isEmpty();
}

void WizardTimeFields::showCurrentTime() {
    m_now->setText(u"Current Time: "_s + DateText::time(m_clock.now().time()));
}

void WizardTimeFields::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showCurrentTime();
    // The guard keeps a second showEvent from adding a second connection, which would update the
    // label twice per tick.
    if (!m_ticking)
        m_ticking = connect(&m_tick, &SecondTick::ticked, this, &WizardTimeFields::showCurrentTime);
}

void WizardTimeFields::hideEvent(QHideEvent* event) {
    disconnect(m_ticking);
    // Resetting to an empty Connection is what lets the next showEvent() connect again, because
    // the guard there tests this handle.
    m_ticking = {};
    QWidget::hideEvent(event);
}

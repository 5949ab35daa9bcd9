#pragma once

#include <QDateEdit>
#include <QWidget>

class Clock;
class QLabel;
class QLineEdit;
class SecondTick;

// A date picker that may be empty (it is in a wizard that adds an event). Its text is the
// program's date text "MM.DD.YYYY"; a two-digit year typed into it is read as 1950 to 2049.
class OptionalDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget* parent = nullptr);
    bool isEmpty() const { return date() == minimumDate(); }
    void clear() override;
    // The date, or an invalid date when empty.
    QDate value() const { return isEmpty() ? QDate() : date(); }

    void fixup(QString& input) const override;
    QValidator::State validate(QString& input, int& pos) const override;
};

// The "when" of an event wizard: "Activate Time :" with an "HH:MM" field (an untouched field
// reads "  :  "), "Activate Date :" with a drop-down calendar, and the current time, updated
// every second while the fields are visible.
class WizardTimeFields : public QWidget {
    Q_OBJECT
public:
    enum class TimeCheck { Valid, Blank, OutOfRange };
    static QString emptyTime() { return QStringLiteral("  :  "); }
    static QString invalidTimeMessage() {
        return QStringLiteral(
            "Time is invalid. Please specify a correct hour with 24 hour time system and try again.");
    }
    // A blank in any digit position, or an hour above 23 or a minute above 59.
    static TimeCheck checkTime(const QString& text);

    WizardTimeFields(SecondTick& tick, const Clock& clock, QWidget* parent);

    QLineEdit* timeEdit() const { return m_time; }
    OptionalDateEdit* dateEdit() const { return m_date; }
    QString timeText() const;
    void setTimeText(const QString& text);
    // Both fields filled: the page may go on.
    bool isFilled() const;

Q_SIGNALS:
    void changed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showCurrentTime();

    SecondTick& m_tick;
    const Clock& m_clock;
    QLineEdit* m_time = nullptr;
    OptionalDateEdit* m_date = nullptr;
    QLabel* m_now = nullptr;
    QMetaObject::Connection m_ticking;
};

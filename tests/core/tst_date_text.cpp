/*
 * Checks that DateText formats ignore the default locale: dates as month.day.year, times with
 * seconds, and event times as hours and minutes. Day numbers count from 1899-12-30 and must
 * convert both ways. Bad numbers and bad texts must give no value.
 */
#include "core/date_text.h"

#include <QLocale>
#include <QTest>

class TestDateText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textsIgnoreTheLocale()
    {
        // Under a German default locale, formatting that followed the locale would give different
        // text, so matching texts show the locale is ignored.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(DateText::date(QDate(2026, 3, 7)), QStringLiteral("03.07.2026"));
        QCOMPARE(DateText::time(QTime(9, 5, 3)), QStringLiteral("09:05:03"));
        QCOMPARE(DateText::time(QTime(21, 0)), QStringLiteral("21:00:00"));
        QCOMPARE(DateText::eventTime(QTime(7, 4)), QStringLiteral("07:04"));
        QCOMPARE(DateText::date(QDate()), QString());
        // Put back so the other test functions run under the C locale.
        QLocale::setDefault(QLocale::c());
    }

    void dayNumbers_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("number");
        QTest::newRow("day zero") << QDate(1899, 12, 30) << 0.0;
        QTest::newRow("before zero") << QDate(1899, 12, 29) << -1.0;
        // 1900-01-01 is two days after day zero (1899-12-30), hence 2.0.
        QTest::newRow("1900-01-01") << QDate(1900, 1, 1) << 2.0;
        QTest::newRow("leap day") << QDate(2000, 2, 29) << 36585.0;
        QTest::newRow("2026-12-13") << QDate(2026, 12, 13) << 46369.0;
    }
    void dayNumbers()
    {
        QFETCH(QDate, date);
        QFETCH(double, number);
        QCOMPARE(DateText::dayNumber(date), number);
        // Each row is checked both ways, so every listed number must convert back to exactly its
        // date.
        QCOMPARE(DateText::fromDayNumber(number), std::optional<QDate>(date));
    }

    void rejectsBadInput()
    {
        QVERIFY(!DateText::fromDayNumber(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!DateText::fromDayNumber(1e300));
        // The month comes first, so 13 is no month. The next line shows that single-digit parts
        // are also turned down.
        QVERIFY(!DateText::parseDate(QStringLiteral("13.01.2026")));
        QVERIFY(!DateText::parseDate(QStringLiteral("1.1.2026")));
        // Event times stop at 23:59, as the accepted case below shows.
        QVERIFY(!DateText::parseEventTime(QStringLiteral("24:00")));
        QVERIFY(!DateText::parseEventTime(QStringLiteral("  :  ")));
        QCOMPARE(DateText::parseEventTime(QStringLiteral("23:59")), std::optional<QTime>(QTime(23, 59)));
        QCOMPARE(DateText::parseDate(QStringLiteral("02.29.2024")), std::optional<QDate>(QDate(2024, 2, 29)));
    }
};

QTEST_GUILESS_MAIN(TestDateText)
#include "tst_date_text.moc"

// The Contact Manager's plain rules: captions, age, zodiac signs, capitals, the home-page
// address, the interests memo, picture copy names and the filter list's expression.
#include "contacts/contact_rules.h"
#include "contacts/contact_search_fields.h"
#include "widgets/text_limit_validator.h"

#include <QDir>
#include <QTest>

using ContactRules::Age;
using namespace Qt::StringLiterals;

// Checks the plain functions on their own, with no window, which is why the file ends with
// QTEST_GUILESS_MAIN.
class TestContactRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void caption_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("caption");
        QTest::newRow("both") << "Ödön" << "Kovács" << "Contact Manager - Ödön Kovács";
        QTest::newRow("first name only keeps its space") << "Çağrı" << "" << "Contact Manager - Çağrı ";
        QTest::newRow("surname only") << "" << "O'Brien" << "Contact Manager - O'Brien";
        QTest::newRow("neither") << "" << "" << "Contact Manager - No name available";
    }
    // The caption is the first name, a space, then the surname. Only when both are empty does the
    // no-name text appear. A first name alone keeps the trailing space; a surname alone gets no
    // leading space.
    void caption() {
        QFETCH(QString, first);
        QFETCH(QString, surname);
        QFETCH(QString, caption);
        QCOMPARE(ContactRules::caption(first, surname), caption);
    }

    void age_data() {
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("today");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("years");
        // Kinds go into the table as ints because the column is declared as int.
        const int years = int(Age::Kind::Years);
        QTest::newRow("day before the birthday") << "06.16.1980" << "06.15.2001" << years << 20;
        QTest::newRow("on the birthday") << "06.15.1980" << "06.15.2001" << years << 21;
        QTest::newRow("month before") << "07.01.1980" << "06.30.2001" << years << 20;
        QTest::newRow("born today") << "06.15.2001" << "06.15.2001" << years << 0;
        QTest::newRow("later this year: no age") << "06.16.2001" << "06.15.2001" << int(Age::Kind::Future) << 0;
        QTest::newRow("later year: no age") << "01.01.2030" << "06.15.2001" << int(Age::Kind::Future) << 0;
        QTest::newRow("blank") << "" << "06.15.2001" << int(Age::Kind::Blank) << 0;
        QTest::newRow("partial text changes nothing") << "06.15.19" << "06.15.2001" << int(Age::Kind::Unchanged) << 0;
    }
    // Dates are given as MM.dd.yyyy text. Only the Years kind carries a count. Worked case: 2001 -
    // 1980 = 21, minus one when today's month and day come before the birthday's (June 15 before
    // June 16, or June 30 before July 1), giving 20. Text that is only partly typed gives
    // Unchanged.
    void age() {
        QFETCH(QString, birth);
        QFETCH(QString, today);
        QFETCH(int, kind);
        QFETCH(int, years);
        const Age age = ContactRules::age(birth, today);
        QCOMPARE(int(age.kind), kind);
        QCOMPARE(age.years, years);
    }

    void zodiac_data() {
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("sign");
        QTest::newRow("first day of Pisces") << "02.19.1980" << "Pisces";
        QTest::newRow("last day of Aquarius") << "02.18.1980" << "Aquarius";
        QTest::newRow("first day of Capricorn") << "12.22.1980" << "Capricorn";
        QTest::newRow("Capricorn across the year") << "01.20.1980" << "Capricorn";
        QTest::newRow("first day of Aries") << "03.21.1980" << "Aries";
        QTest::newRow("last day of Pisces") << "03.20.1980" << "Pisces";
        QTest::newRow("leap day") << "02.29.1980" << "Pisces";
        QTest::newRow("blank") << "" << "";
    }
    // zodiacCell turns the date text into a cell number, and zodiacName turns the cell into a sign
    // name. Blank text gives an empty name. The rows pin the boundaries: Pisces begins on February
    // 19, Aries on March 21, and Capricorn begins on December 22 and runs into January.
    void zodiac() {
        QFETCH(QString, birth);
        QFETCH(QString, sign);
        QCOMPARE(ContactRules::zodiacName(ContactRules::zodiacCell(birth)), sign);
    }

    // Every day of a leap year falls in exactly one sign.
    void zodiacCoversTheYear() {
        // 2000 is a leap year, so the loop covers 366 days, February 29 included. Each day,
        // written in the same MM.dd.yyyy form, must map to a cell from 1 to 12.
        for (QDate day(2000, 1, 1); day.year() == 2000; day = day.addDays(1)) {
            const int cell = ContactRules::zodiacCell(day.toString(QStringLiteral("MM.dd.yyyy")));
            QVERIFY2(cell >= 1 && cell <= 12, qPrintable(day.toString()));
        }
    }

    void capitals_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("start of text") << "" << "d" << "D";
        QTest::newRow("after a space") << "de" << " " << " ";
        QTest::newRow("word after space") << "De " << "l" << "L";
        QTest::newRow("inside a word") << "D" << "e" << "e";
        QTest::newRow("not a to z") << "" << "ç" << "ç";
        QTest::newRow("digit") << "" << "1" << "1";
    }
    // capitalTyped receives the typed character and the text before it. Only a to z at the start
    // of the text or after a space is made upper case; anything else comes back unchanged. front()
    // needs a non-empty string, and every row types exactly one character.
    void capitals() {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QCOMPARE(QString(ContactRules::capitalTyped(typed.front(), before)), result);
    }

    void homePage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opened");
        QTest::newRow("no scheme") << "www.example.org" << "http://www.example.org";
        QTest::newRow("http") << "http://example.org" << "http://example.org";
        QTest::newRow("capital scheme is a scheme") << "HTTP://example.org" << "HTTP://example.org";
        QTest::newRow("https") << "https://example.org/a" << "https://example.org/a";
        QTest::newRow("host with port") << "example.org:8080/x" << "http://example.org:8080/x";
    }
    void homePage() {
        QFETCH(QString, text);
        QFETCH(QString, opened);
        QCOMPARE(ContactRules::homePageAddress(text), opened);
    }

    void appendInterest_data() {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty") << "" << "Chess\r\n";
        QTest::newRow("after a line break") << "Golf\r\n" << "Golf\r\nChess\r\n";
        QTest::newRow("typed line without break") << "Golf" << "Golf\r\nChess";
    }
    // Adds the interest followed by CR LF. When the memo does not end in a line break, CR LF is
    // put before the interest and none after it, as the third row shows.
    void appendInterest() {
        QFETCH(QString, memo);
        QFETCH(QString, result);
        QCOMPARE(ContactRules::appendInterest(memo, QStringLiteral("Chess")), result);
    }

    void pictureCopyPath_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Anne" << "Lee" << "/home/u/photo.jpeg" << "Anne Lee.jpeg";
        QTest::newRow("letters of any script") << "Ἀθηνᾶ" << "Çağrı" << "/p/x.JPG" << "Ἀθηνᾶ Çağrı.JPG";
        QTest::newRow("separators") << "a/../../etc" << "b\\c" << "/p/x.bmp" << "a_.._.._etc b_c.bmp";
        // Only the leading dot is replaced, giving "_.", and the empty surname still leaves the
        // space before the extension.
        QTest::newRow("leading dot") << ".." << "" << "/p/x.ico" << "_. .ico";
        QTest::newRow("control character") << QString(QChar(0x07)) + u"x"_s << "y" << "/p/x.emf" << "_x y.emf";
        QTest::newRow("no extension") << "A" << "B" << "/p.d/photo" << "A B";
    }
    // The copy name is first name, space, surname, plus the source extension with its case kept.
    // Slashes, backslashes, a leading dot and control characters each become an underscore, and a
    // dot in a folder name is not read as an extension. The final check shows the result's parent
    // is always the data folder itself.
    void pictureCopyPath() {
        QFETCH(QString, first);
        QFETCH(QString, surname);
        QFETCH(QString, picture);
        QFETCH(QString, name);
        const QString dataDir = QStringLiteral("/data/Datas");
        const QString path = ContactRules::pictureCopyPath(dataDir, first, surname, picture);
        QCOMPARE(path, dataDir + QLatin1Char('/') + name);
        QCOMPARE(QDir::cleanPath(path + QStringLiteral("/..")), dataDir); // always inside the folder
    }

    // There are 15 search names and 19 filter names. The filter list has four entries of its own
    // in front, so filter positions 4 to 16 match search positions 1 to 13. fieldOf returns an
    // empty string both for Record No and for unknown names.
    void searchFields() {
        const QStringList search = ContactSearchFields::searchNames();
        const QStringList filter = ContactSearchFields::filterNames();
        QCOMPARE(search.size(), 15);
        QCOMPARE(filter.size(), 19);
        QCOMPARE(search.first(), QStringLiteral("Record No"));
        QCOMPARE(search.last(), QStringLiteral("Notes"));
        QCOMPARE(filter.mid(0, 4), (QStringList{u"Gender"_s, u"Category"_s, u"City/State"_s, u"Country"_s}));
        QCOMPARE(filter.at(17), QStringLiteral("Blood Type"));
        QCOMPARE(filter.mid(4, 13), search.mid(1, 13));
        QCOMPARE(ContactSearchFields::fieldOf(QStringLiteral("Primary E-mail")), QStringLiteral("EmailAddress1"));
        QCOMPARE(ContactSearchFields::fieldOf(QStringLiteral("Record No")), QString());
        QCOMPARE(ContactSearchFields::fieldOf(QStringLiteral("Shoe Size")), QString());
    }

    void textLimit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("kept");
        const QString thumbsUp = QString::fromUtf8("\xF0\x9F\x91\x8D"); // a surrogate pair
        const QString family = QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"); // 👩‍👧
        QTest::newRow("short enough") << "Ödön" << 20 << "Ödön";
        QTest::newRow("plain cut") << "abcdef" << 4 << "abcd";
        // "abc" plus the pair is 5 UTF-16 units. A limit of 4 would split the pair, so only "abc"
        // is kept.
        QTest::newRow("pair not split") << u"abc"_s + thumbsUp << 4 << "abc";
        QTest::newRow("joined emoji whole or not at all") << u"ab"_s + family << 6 << "ab";
        // This text is 5 units long. Cutting at 4 would separate the e from its combining accent,
        // so the e goes as well.
        QTest::newRow("accent stays with its letter") << QStringLiteral("abce\u0301") << 4 << "abc";
    }
    // cut keeps at most the limit in UTF-16 units and never splits a pair, a joined emoji or a
    // letter from its accent. The validator, given the text as typed at the end, keeps the same
    // text, calls it Acceptable and moves the cursor to the end of what is kept.
    void textLimit() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, kept);
        QCOMPARE(TextLimitValidator::cut(text, limit), kept);
        // Typed or pasted at the end, the same is kept.
        TextLimitValidator validator(limit, nullptr);
        QString input = text;
        int pos = int(input.size());
        QCOMPARE(validator.validate(input, pos), QValidator::Acceptable);
        QCOMPARE(input, kept);
        QCOMPARE(pos, int(kept.size()));
    }

    // A paste in the middle loses its own end, not the text after it.
    void textLimitKeepsTheTextAfterAPaste() {
        // The limit is 8 and the input is 10 units, with the cursor at 8, just after the pasted
        // part. The 2 extra units are taken from just before the cursor, so "cd" after it survives
        // and the cursor moves back to 6.
        TextLimitValidator validator(8, nullptr);
        QString input = QStringLiteral("abPASTEDcd"); // "abcd" with "PASTED" pasted after "ab"
        int pos = 8;
        QCOMPARE(validator.validate(input, pos), QValidator::Acceptable);
        QCOMPARE(input, QStringLiteral("abPASTcd"));
        QCOMPARE(pos, 6);
    }
};

// QTEST_GUILESS_MAIN is enough here because no widget is created; the validator is built with no
// parent.
QTEST_GUILESS_MAIN(TestContactRules)
#include "tst_contact_rules.moc"

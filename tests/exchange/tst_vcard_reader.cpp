/*
 * Feeds byte strings to VCardReader::read and checks either the cards it returns or the AppError
 * it throws. The table rows in values_data each describe one card in a line form written by phones
 * and mail programs. The test finds the named property and compares either its decoded text or its
 * binary byte count. The other tests cover the TYPE and PREF parameters, several cards per file
 * and structured components. errors_data pairs malformed files with the start of the expected
 * message, which is always the quoted file name and a line number.
 */
#include "core/app_error.h"
#include "exchange/vcard_reader.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What the reader makes of the line forms phones and mail programs write: one card per
// row, the value of one property as text (or its byte count when binary), or the error.
class TestVCardReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Most rows wrap one property line in begin and end, which form a version 3.0 card with CRLF
    // line ends.
    void values_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("expected");
        const QByteArray begin = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        const QByteArray end = "END:VCARD\r\n";
        // A line that starts with whitespace continues the one before it, and exactly one leading
        // whitespace character is removed. So "one two" plus "  three" (two spaces) becomes "one
        // two three", keeping one space.
        QTest::newRow("folded line") << begin + "NOTE:one two\r\n  three\r\n" + end << u"NOTE"_s << u"one two three"_s;
        // A tab also folds a line: "ab" plus the tab-led "cd" joins as "abcd" with nothing in
        // between.
        QTest::newRow("folded with a tab") << begin + "NOTE:ab\r\n\tcd\r\n" + end << u"NOTE"_s << u"abcd"_s;
        QTest::newRow("LF line ends") << QByteArray("BEGIN:VCARD\nVERSION:3.0\nNOTE:plain\nEND:VCARD\n") << u"NOTE"_s
                                      << u"plain"_s;
        QTest::newRow("escapes") << begin + "NOTE:a\\, b\\; c\\\\d\\ne\r\n" + end << u"NOTE"_s << u"a, b; c\\d\ne"_s;
        // A trailing "=" is a soft line break, so "J=C3=BC" and "rgen" join into one word and the
        // two bytes decode as UTF-8 ü. The encoded CR LF pair ends up as a single newline.
        QTest::newRow("quoted-printable UTF-8 with soft break")
            << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BC=\r\n"
                          "rgen=0D=0Azwei\r\nEND:VCARD\r\n")
            << u"NOTE"_s << QStringLiteral("Jürgen\nzwei");
        // The CHARSET parameter decides the decoding: here the single byte =F6 is read as Latin-1
        // ö.
        QTest::newRow("quoted-printable Latin-1")
            << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:K=F6ln\r\n"
                          "END:VCARD\r\n")
            << u"NOTE"_s << QStringLiteral("Köln");
        // Version 2.1 parameters without TYPE= must not hide the value.
        QTest::newRow("bare 2.1 types") << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nTEL;HOME;FAX:123\r\nEND:VCARD\r\n")
                                        << u"TEL"_s << u"123"_s;
        // The "item1." group prefix is removed, so the property is found under its bare name
        // EMAIL.
        QTest::newRow("group prefix") << begin + "item1.EMAIL;type=INTERNET:a@b.example\r\n" + end << u"EMAIL"_s
                                      << u"a@b.example"_s;
        // A colon inside a quoted parameter does not end the name part. text() returns the value
        // with its semicolons unsplit.
        QTest::newRow("colon in quoted parameter")
            << begin + "ADR;LABEL=\"x: y\":;;Street;;;;\r\n" + end << u"ADR"_s << u";;Street;;;;"_s;
        // Folded base64 "AAEC" plus "AwQF" is 8 characters, which decode to 6 bytes. The blank
        // line after the value must not raise an error.
        QTest::newRow("base64 2.1 with blank line")
            << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO;ENCODING=BASE64;JPEG:AAEC\r\n AwQF\r\n\r\nEND:VCARD\r\n")
            << u"PHOTO"_s << u"6 bytes"_s;
        QTest::newRow("base64 3.0") << begin + "PHOTO;ENCODING=b;TYPE=JPEG:AAECAwQF\r\n" + end << u"PHOTO"_s << u"6 bytes"_s;
        // A UTF-8 byte order mark before BEGIN is skipped.
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + begin + "NOTE:x\r\n" + end << u"NOTE"_s << u"x"_s;
    }
    // Takes the first property with the requested name. Binary values are compared by size only,
    // as "N bytes".
    void values() {
        QFETCH(QByteArray, file);
        QFETCH(QString, property);
        QFETCH(QString, expected);
        const auto cards = VCardReader::read(file, QStringLiteral("test.vcf"));
        // Every row holds exactly one card.
        QCOMPARE(cards.size(), size_t(1));
        const auto& properties = cards.front().properties;
        const auto found = std::find_if(properties.begin(), properties.end(),
                                        [&](const VCardProperty& p) { return p.name == property; });
        QVERIFY(found != properties.end());
        const QString actual = found->isBinary() ? QStringLiteral("%1 bytes").arg(found->binary.size()) : found->text();
        QCOMPARE(actual, expected);
    }

    // Checks three things: a quoted comma list in TYPE is split into single types, PREF=2 reads as
    // 2, a property with no preference reads as 101, and a bare type=pref reads as 1.
    void typesAndPreference() {
        const auto cards = VCardReader::read(
            "BEGIN:VCARD\r\nVERSION:4.0\r\nTEL;TYPE=\"voice,home\";PREF=2:1\r\nTEL;TYPE=cell:2\r\n"
            "EMAIL;type=INTERNET;type=pref:x@y.example\r\nEND:VCARD\r\n",
            QStringLiteral("t.vcf"));
        const auto& p = cards.front().properties;
        QVERIFY(p[0].hasType(QStringLiteral("home")) && p[0].hasType(QStringLiteral("voice")));
        QCOMPARE(p[0].preference(), 2);
        QCOMPARE(p[1].preference(), 101);
        QCOMPARE(p[2].preference(), 1);
        QCOMPARE(cards.front().version, QStringLiteral("4.0"));
    }

    // The escaped semicolon in "A\;B" stays inside the first component, and empty trailing
    // components are kept. So "A\;B;C;;;" gives five components, the first being "A;B".
    void severalCardsAndComponents() {
        const auto cards = VCardReader::read("BEGIN:VCARD\nVERSION:3.0\nN:A\\;B;C;;;\nEND:VCARD\n"
                                             "BEGIN:VCARD\nVERSION:3.0\nN:D;E;;;\nEND:VCARD\n",
                                             QStringLiteral("t.vcf"));
        QCOMPARE(cards.size(), size_t(2));
        QCOMPARE(cards[0].properties[0].components(), (QStringList{u"A;B"_s, u"C"_s, u""_s, u""_s, u""_s}));
        QCOMPARE(cards[1].properties[0].components().value(1), QStringLiteral("E"));
    }

    // Each message is checked only as a prefix, because the reader may add more text after it.
    void errors_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        // The bad line is the fourth line of the file, counting from 1.
        QTest::newRow("no colon") << QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:A;B\nnonsense\nEND:VCARD\n")
                                  << u"\"bad.vcf\", line 4: this line is not a vCard property."_s;
        // An unfinished card is reported at the line where it begins, not at the end of the file.
        QTest::newRow("card not ended") << QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:A;B\n")
                                        << u"\"bad.vcf\", line 1: the card that begins here does not end"_s;
        QTest::newRow("second begin") << QByteArray("BEGIN:VCARD\nN:A\nBEGIN:VCARD\nEND:VCARD\n")
                                      << u"\"bad.vcf\", line 3: a card begins before"_s;
        QTest::newRow("end without begin") << QByteArray("END:VCARD\n") << u"\"bad.vcf\", line 1: END:VCARD without"_s;
        QTest::newRow("outside a card") << QByteArray("N:A;B\n") << u"\"bad.vcf\", line 1: this line stands outside"_s;
        // "*" is not a base64 character, so decoding PHOTO fails and the error names the property.
        QTest::newRow("damaged base64") << QByteArray("BEGIN:VCARD\nPHOTO;ENCODING=b:AA*=\nEND:VCARD\n")
                                        << u"\"bad.vcf\", line 2: the base64 value of PHOTO is damaged."_s;
    }
    // Only AppError is caught, so any other exception still fails the test. A read that returns
    // normally reaches QFAIL.
    void errors() {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        try {
            VCardReader::read(file, QStringLiteral("bad.vcf"));
            QFAIL("no error");
        } catch (const AppError& error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestVCardReader)
#include "tst_vcard_reader.moc"

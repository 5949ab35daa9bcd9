/*
 * Checks RecordFilter, which turns text of the form Field='value' joined by AND into a list of
 * FilterCondition pairs, rejects any other text with an AppError, and builds text that parses back
 * to the same values. Also checks RecordTableCollation, whose case-insensitive equality and sort
 * keys must agree with each other across Latin, Turkish, Greek and Cyrillic text, and whose keys
 * order words as a dictionary does.
 */
#include "core/app_error.h"
#include "core/record_table_collation.h"
#include "core/record_table_filter.h"

#include <QTest>

using Conditions = std::vector<FilterCondition>;
// QTest columns need a registered metatype to carry the vector of conditions.
Q_DECLARE_METATYPE(Conditions)

class TestRecordTableFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesTheConditionForm_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<Conditions>("conditions");
        const auto c = [](const char* field, const QString& value) {
            return FilterCondition{QString::fromLatin1(field), value};
        };
        QTest::newRow("empty") << QString() << Conditions{};
        QTest::newRow("blanks") << QStringLiteral("   ") << Conditions{};
        QTest::newRow("one") << QStringLiteral("Category='Colleagues'")
                             << Conditions{c("Category", QStringLiteral("Colleagues"))};
        // Two spaces around AND is the form join builds, as builtConditionsParseBack relies on.
        QTest::newRow("three, joined as built")
            << QStringLiteral("Gender='Male'  AND  Country='Türkiye'  AND  Category='VIP'")
            << Conditions{c("Gender", QStringLiteral("Male")), c("Country", QStringLiteral("Türkiye")),
                          c("Category", QStringLiteral("VIP"))};
        // Blanks around each part are dropped, AND is matched in any case, a tab counts as a
        // blank, and a field name may contain a space.
        QTest::newRow("spaces and case of and")
            << QStringLiteral(" City = 'Oslo' and\tRecord No='3' ")
            << Conditions{c("City", QStringLiteral("Oslo")), c("Record No", QStringLiteral("3"))};
        QTest::newRow("doubled apostrophe")
            << QStringLiteral("SurName='O''Brien'") << Conditions{c("SurName", QStringLiteral("O'Brien"))};
        // The outer apostrophes delimit the value and the doubled one inside stands for a single
        // apostrophe.
        QTest::newRow("only an apostrophe")
            << QStringLiteral("Notes=''''") << Conditions{c("Notes", QStringLiteral("'"))};
        QTest::newRow("empty value") << QStringLiteral("City=''") << Conditions{c("City", QString())};
        // The text after the doubled apostrophe stays inside the quoted value, so it becomes part
        // of the value and is not read as more conditions.
        QTest::newRow("sql in a value stays a value")
            << QStringLiteral("Notes='x'' OR 1=1; DROP TABLE records; --'")
            << Conditions{c("Notes", QStringLiteral("x' OR 1=1; DROP TABLE records; --"))};
        // A doubled apostrophe stays inside the value, so the AND within it does not split the
        // expression; the final apostrophe closes the value.
        QTest::newRow("AND inside a value") << QStringLiteral("Notes='A  AND  B=''c'''")
                                            << Conditions{c("Notes", QStringLiteral("A  AND  B='c'"))};
    }
    void parsesTheConditionForm() {
        QFETCH(QString, expression);
        QFETCH(Conditions, conditions);
        QCOMPARE(RecordFilter::parse(expression), conditions);
    }

    void rejectsWhatDoesNotParse_data() {
        QTest::addColumn<QString>("expression");
        // The second apostrophe closes the value after O, and Brien' cannot follow.
        QTest::newRow("single apostrophe inside") << QStringLiteral("SurName='O'Brien'");
        QTest::newRow("no value") << QStringLiteral("City=");
        QTest::newRow("unquoted value") << QStringLiteral("City=Oslo");
        QTest::newRow("no field") << QStringLiteral("='Oslo'");
        QTest::newRow("unclosed") << QStringLiteral("City='Oslo");
        QTest::newRow("or") << QStringLiteral("City='a' OR City='b'");
        // Every AND must be followed by another condition.
        QTest::newRow("trailing and") << QStringLiteral("City='a'  AND  ");
        // AND must have a blank before it as well as after it.
        QTest::newRow("glued and") << QStringLiteral("City='a'AND City='b'");
        QTest::newRow("other operator") << QStringLiteral("City<>'a'");
    }
    void rejectsWhatDoesNotParse() {
        QFETCH(QString, expression);
        try {
            RecordFilter::parse(expression);
            QFAIL("parsed a bad expression");
        } catch (const AppError& e) {
            // Every rejection's message begins with the same sentence quoting the expression,
            // whatever the fault was.
            QVERIFY2(e.message().startsWith(QStringLiteral("Filter expression \"") + expression +
                                            QStringLiteral("\" is not valid")),
                     qPrintable(e.message()));
        }
    }

    void builtConditionsParseBack() {
        // The value made of two apostrophes becomes four inside the quotes, and the empty value
        // becomes a pair of apostrophes.
        const QStringList values = {QStringLiteral("O'Brien"), QStringLiteral("''"),
                                    QStringLiteral("Çankaya"), QStringLiteral("a  AND  b"), QString()};
        QStringList conditions;
        Conditions expected;
        for (const QString& value : values) {
            conditions << RecordFilter::condition(QStringLiteral("Notes"), value);
            expected.push_back({QStringLiteral("Notes"), value});
        }
        QCOMPARE(RecordFilter::condition(QStringLiteral("SurName"), QStringLiteral("O'Brien")),
                 QStringLiteral("SurName='O''Brien'"));
        // join and parse together must give back every value, the empty one included, in the order
        // built.
        QCOMPARE(RecordFilter::parse(RecordFilter::join(conditions)), expected);
    }

    void caseInsensitiveForEveryScript_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("turkish c cedilla") << QStringLiteral("çankaya") << QStringLiteral("Çankaya") << true;
        QTest::newRow("turkish o umlaut") << QStringLiteral("ÖZTÜRK") << QStringLiteral("öztürk") << true;
        QTest::newRow("dotted capital i") << QStringLiteral("İSTANBUL") << QStringLiteral("istanbul") << true;
        QTest::newRow("dotless i") << QStringLiteral("ılık") << QStringLiteral("ILIK") << true;
        QTest::newRow("greek final sigma") << QStringLiteral("ΟΔΟΣ") << QStringLiteral("οδος") << true;
        QTest::newRow("cyrillic") << QStringLiteral("ИВАНОВ") << QStringLiteral("иванов") << true;
        // A cedilla is not stripped, so C and Ç differ even though case is ignored.
        QTest::newRow("accent counts") << QStringLiteral("Cankaya") << QStringLiteral("Çankaya") << false;
        QTest::newRow("different words") << QStringLiteral("Müller") << QStringLiteral("Muller") << false;
        // A precomposed É and an e followed by a combining acute must compare equal.
        QTest::newRow("decomposed accent") << QStringLiteral("É") << QStringLiteral("e\u0301") << true;
    }
    void caseInsensitiveForEveryScript() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(RecordTableCollation::equalIgnoringCase(a, b), equal);
        // Equal sort keys must come exactly when equalIgnoringCase says equal, so both answers are
        // checked against the same expectation.
        QCOMPARE(RecordTableCollation::sortKey(a) == RecordTableCollation::sortKey(b), equal);
    }

    void sortKeysOrderLikeADictionary() {
        // Each word must sort strictly before the next: the empty string comes first, Ç falls
        // among the c words (Çağrı, çankaya, Cem) while still differing from a plain C, a shorter
        // prefix such as Sm precedes smith, and Greek then Cyrillic follow Latin.
        const QStringList ordered = {QString(),
                                     QStringLiteral("a"),
                                     QStringLiteral("Ahmet"),
                                     QStringLiteral("ahmet2"),
                                     QStringLiteral("Çağrı"),
                                     QStringLiteral("çankaya"),
                                     QStringLiteral("Cem"),
                                     QStringLiteral("Émile"),
                                     QStringLiteral("Öztürk"),
                                     QStringLiteral("Sm"),
                                     QStringLiteral("smith"),
                                     QStringLiteral("Smithers"),
                                     QStringLiteral("zoo"),
                                     QStringLiteral("Ωμέγα"),
                                     QStringLiteral("Иван")};
        for (qsizetype i = 1; i < ordered.size(); ++i) {
            QVERIFY2(RecordTableCollation::sortKey(ordered.at(i - 1)) <
                         RecordTableCollation::sortKey(ordered.at(i)),
                     qPrintable(ordered.at(i - 1) + QStringLiteral(" < ") + ordered.at(i)));
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordTableFilter)
#include "tst_record_table_filter.moc"

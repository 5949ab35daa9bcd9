/*
 * Tests PasswordStore, which keeps one password under a named settings key as an Argon2id hash
 * string and checks candidates against it. With no stored value, only empty text matches. Setting
 * stores a freshly salted hash that survives reopen(), two keys do not affect each other, and text
 * that is not such a hash never matches.
 */
#include "core/password_store.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "settings_test_util.h"

#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

class TestPasswordStore : public StoreTest {
    Q_OBJECT

private Q_SLOTS:
    void noPasswordMatchesOnlyEmptyText() {
        const PasswordStore startup(store(), Settings::StartupPassword);
        QVERIFY(!startup.isSet());
        QVERIFY(startup.verify(QString()));
        QVERIFY(!startup.verify(u"x"_s));
        // Checking a password must not create the key.
        QVERIFY(!store().exists(Settings::StartupPassword));
    }

    void storedAsSaltedHash() {
        const QString password = u"Gänse füßchen 1"_s;
        PasswordStore startup(store(), Settings::StartupPassword);
        startup.set(password);
        const QString first = store().read(Settings::StartupPassword);
        QVERIFY2(first.startsWith(u"$argon2id$"_s), "an Argon2id hash string");
        // "ses f" spans the blank inside the password, so no piece of the plain text may appear in
        // the stored value.
        QVERIFY(!first.contains(password) && !first.contains(u"ses f"_s));
        startup.set(password);
        // The same password stored twice gives different strings.
        QVERIFY2(store().read(Settings::StartupPassword) != first, "a fresh salt each time");

        reopen();
        const PasswordStore reopened(store(), Settings::StartupPassword);
        QVERIFY(reopened.isSet());
        QVERIFY(reopened.verify(password));
        QVERIFY(!reopened.verify(u"Gänse füßchen 2"_s));
        // The comparison is case-sensitive.
        QVERIFY(!reopened.verify(u"gänse füßchen 1"_s));
        QVERIFY(!reopened.verify(QString()));
    }

    void valuesAreIndependentAndClear() {
        PasswordStore startup(store(), Settings::StartupPassword);
        PasswordStore diary(store(), Settings::DiaryPassword);
        diary.set(u"ab"_s);
        QVERIFY(!startup.isSet());
        QVERIFY(!startup.verify(u"ab"_s));
        QVERIFY(diary.verify(u"ab"_s));

        // Setting empty text acts like clear(): the key is unset again.
        diary.set(QString());
        QVERIFY(!diary.isSet());
        QVERIFY(diary.verify(QString()));
        diary.set(u"cd"_s);
        diary.clear();
        QVERIFY(!diary.isSet());
        QCOMPARE(store().read(Settings::DiaryPassword), QString());
    }

    // Text that is not a hash of ours (left by hand or by an old copy) never matches.
    void foreignStoredTextNeverMatches() {
        store().write(Settings::DiaryPassword, u"Xab123456cdY"_s);
        const PasswordStore diary(store(), Settings::DiaryPassword);
        QVERIFY(diary.isSet());
        QVERIFY(!diary.verify(u"abcd"_s));
        // Not even the stored text itself matches, so stored text is never compared as plain text.
        QVERIFY(!diary.verify(u"Xab123456cdY"_s));
        QVERIFY(!diary.verify(QString()));
    }
};

QTEST_GUILESS_MAIN(TestPasswordStore)
#include "tst_password_store.moc"

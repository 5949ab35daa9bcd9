#include "settings_home.h"
#include "mail/pop3_password.h"

#include "core/settings_names.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Where the mailbox password is kept. Run twice: in a private D-Bus session with an unlocked
// gnome-keyring (QUILLORY_EXPECT_KEYRING set: the keyring holds it and the settings store
// nothing), and without a session bus (the settings store holds it).
class TestPop3Password : public QObject {
    Q_OBJECT
    const bool m_keyring = qEnvironmentVariableIsSet("QUILLORY_EXPECT_KEYRING");
    const Pop3Password::Place m_expected = m_keyring ? Pop3Password::Place::Keyring : Pop3Password::Place::Settings;

    static QString loadedBy(SettingsStore& store, Pop3Password::Place* place) {
        Pop3Password reader(store);
        QSignalSpy loaded(&reader, &Pop3Password::loaded);
        reader.load();
        if (!QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 10000))
            return u"(nothing loaded)"_s;
        *place = reader.place();
        return loaded.first().first().toString();
    }
    static void saveAndWait(Pop3Password& password, const QString& text) {
        QSignalSpy saved(&password, &Pop3Password::saved);
        password.save(text);
        QVERIFY(QTest::qWaitFor([&] { return !saved.isEmpty(); }, 10000));
        QCOMPARE(saved.size(), 1);
    }

private slots:
    void keptAndReadBack() {
        SettingsHome home;
        Pop3Password password(*home.settings);
        saveAndWait(password, u"s3cr€t pass"_s);
        QCOMPARE(password.place(), m_expected);
        QCOMPARE(home.settings->read(Settings::Pop3Password), m_keyring ? QString() : u"s3cr€t pass"_s);
        auto place = Pop3Password::Place::Settings;
        QCOMPARE(loadedBy(*home.settings, &place), u"s3cr€t pass"_s);
        QCOMPARE(place, m_expected);

        saveAndWait(password, QString());
        QCOMPARE(home.settings->read(Settings::Pop3Password), QString());
        QCOMPARE(loadedBy(*home.settings, &place), QString());
    }

    // Saves asked for while one runs end in one save of the last password.
    void quickSavesKeepTheLast() {
        SettingsHome home;
        Pop3Password password(*home.settings);
        QSignalSpy saved(&password, &Pop3Password::saved);
        for (const QString& text : {u"a"_s, u"ab"_s, u"abc"_s})
            password.save(text);
        QVERIFY(QTest::qWaitFor([&] { return !saved.isEmpty(); }, 10000));
        QTest::qWait(100);
        QCOMPARE(saved.size(), 1);
        auto place = Pop3Password::Place::Settings;
        QCOMPARE(loadedBy(*home.settings, &place), u"abc"_s);
        saveAndWait(password, QString());
    }
};

QTEST_GUILESS_MAIN(TestPop3Password)
#include "tst_pop3_password.moc"

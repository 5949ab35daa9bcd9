#include "core/settings_names.h"
#include "core/settings_store.h"
#include "file_contents.h"
#include "settings_test_util.h"
#include "temp_home.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <optional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int events = 300;
const QString passwordHash = u"$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"_s;

QString eventName(int id) {
    return u"event %1 with a name long enough to fill a few pages"_s.arg(id);
}

// Event `id` as record `number`.
void writeEvent(SettingsStore& store, int number, int id) {
    using namespace Settings;
    store.write(ScheduleName.at(number), eventName(id));
    store.write(ScheduleKind.at(number), u"kind %1"_s.arg(id));
    store.write(ScheduleDate.at(number), QDate(2027, 1, 1).addDays(id));
    store.write(ScheduleTime.at(number), u"time %1"_s.arg(id));
    store.write(ScheduleSound.at(number), u"sound %1"_s.arg(id));
}

// A store as a user has it: events (one of them inserted between others later), a launcher
// event, a start-up password, a few settings.
void fillStore(const QString& path) {
    using namespace Settings;
    constexpr int insertedLater = events / 2;
    SettingsStore store(path);
    store.transaction([&] {
        int number = 0;
        for (int id = 1; id <= events; ++id) {
            if (id != insertedLater)
                writeEvent(store, ++number, id);
        }
        store.write(ScheduleEventCount, number);
        store.insertFamilyRecord(ScheduleEvents, insertedLater);
        writeEvent(store, insertedLater, insertedLater);
        store.write(LauncherName.at(1), u"backup"_s);
        store.write(LauncherDate.at(1), QDate(2027, 3, 1));
        store.write(LauncherTime.at(1), u"10:00"_s);
        store.write(LauncherPeriod.at(1), u"Daily"_s);
        store.write(LauncherProgram.at(1), u"/usr/bin/true"_s);
        store.write(LauncherEventCount, 1);
        store.write(TipNo, 7);
        store.write(StartupPassword, passwordHash);
        store.write(FloatLeftX, u"1"_s);
    });
}

// The ids of the events kept, in order. Each record is one event written: its date and every
// text field it kept name the same id, and a record that lost a text field is named in the
// message as partly kept (by its name, when that was kept). Anything else is a fault.
QList<int> scheduleIds(const SettingsStore& store, const QString& message, QString* fault) {
    using namespace Settings;
    QList<int> ids;
    const int count = store.read(ScheduleEventCount);
    for (int n = 1; n <= count; ++n) {
        const int id = int(QDate(2027, 1, 1).daysTo(store.read(ScheduleDate.at(n))));
        const QStringList expected{eventName(id), u"kind %1"_s.arg(id), u"time %1"_s.arg(id), u"sound %1"_s.arg(id)};
        const QStringList found{store.read(ScheduleName.at(n)), store.read(ScheduleKind.at(n)),
                                store.read(ScheduleTime.at(n)), store.read(ScheduleSound.at(n))};
        bool partly = false;
        for (int field = 0; field < expected.size(); ++field) {
            partly = partly || found.at(field).isEmpty();
            if (!found.at(field).isEmpty() && found.at(field) != expected.at(field))
                *fault = u"record %1 mixes events"_s.arg(n);
        }
        if (id < 1 || (!ids.isEmpty() && id <= ids.last()))
            *fault = u"record %1 is out of place"_s.arg(n);
        if (partly && (!message.contains(u"part of schedule event "_s) ||
                       (!found.at(0).isEmpty() && !message.contains(u"\"%1\""_s.arg(found.at(0))))))
            *fault = u"record %1 lost a field unreported"_s.arg(n);
        if (!fault->isEmpty())
            return ids;
        ids << id;
    }
    if (store.exists(ScheduleName.at(count + 1)))
        *fault = u"a record after the last"_s;
    return ids;
}

void setRawValue(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_changes(db), 1);
    sqlite3_close(db);
}

enum class Damage { CutShort, Noise, ValueOutOfRange, PasswordOutOfRange };

} // namespace

// A damaged settings file is never silently replaced: what can be read is kept, the damaged
// file stays beside it, and the report says what happened and what was lost.
class TestSettingsRecovery : public SettingsFileTest {
    Q_OBJECT

private Q_SLOTS:
    void damagedStoreKeepsWhatCanBeRead_data() {
        QTest::addColumn<Damage>("damage");
        QTest::newRow("cut short") << Damage::CutShort;
        QTest::newRow("2 KB of noise in the middle") << Damage::Noise;
        QTest::newRow("an event's date out of range") << Damage::ValueOutOfRange;
        QTest::newRow("the password out of range") << Damage::PasswordOutOfRange;
    }
    void damagedStoreKeepsWhatCanBeRead() {
        QFETCH(Damage, damage);
        fillStore(path());
        switch (damage) {
        case Damage::CutShort:
            QVERIFY(QFile::resize(path(), QFile(path()).size() / 2));
            break;
        case Damage::Noise: {
            QByteArray noise(2048, '\0');
            QRandomGenerator random(11);
            random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
            QFile file(path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            // At the start of the middle page. (Noise that spares a page's header and cell
            // pointers garbles the values it covers: SQLite keeps no checksums to notice that.)
            QVERIFY(file.seek(file.size() / 2 / 4096 * 4096));
            QCOMPARE(file.write(noise), noise.size());
            break;
        }
        case Damage::ValueOutOfRange:
            setRawValue(path(), "UPDATE setting SET data = 5000000000 WHERE folded = 'scheduledate7'");
            break;
        case Damage::PasswordOutOfRange:
            setRawValue(path(), "UPDATE setting SET data = 5000000000 WHERE folded = 'startup password'");
            break;
        }
        const QByteArray damaged = readFile(path());

        std::optional<SettingsStore> opened(std::in_place, path());
        SettingsStore& store = *opened;
        const SettingsLoadReport& report = store.loadReport();
        QVERIFY(!report.isEmpty());
        QVERIFY(report.damagedCopy.startsWith(path() + u".corrupt-"_s));
        QCOMPARE(readFile(report.damagedCopy), damaged);
        const QString message = report.message();
        QVERIFY2(message.contains(report.damagedCopy), qPrintable(message));

        // Every event kept is in its place, with what was read of it; each one lost or only
        // partly kept is named.
        QString fault;
        const QList<int> kept = scheduleIds(store, message, &fault);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY2(!kept.isEmpty(), "no event was recovered");

        // Never a password switch without its password; a lost password is said.
        const QString hash = store.read(Settings::StartupPassword);
        const bool asked = store.read(Settings::FloatLeftX) == u"1"_s;
        QCOMPARE(asked, hash == passwordHash);
        QCOMPARE(message.contains(u"password protection was lost and must be set again"_s), !asked);

        switch (damage) {
        case Damage::CutShort:
        case Damage::Noise:
            QVERIFY(message.contains(u"the values in a damaged part of the file"_s));
            break;
        case Damage::ValueOutOfRange:
            QCOMPARE(kept.size(), events - 1);
            QVERIFY(!kept.contains(7));
            QCOMPARE(report.lost, QStringList{u"schedule event 7 \"%1\""_s.arg(eventName(7))});
            QVERIFY(asked);
            QCOMPARE(store.read(Settings::TipNo), 7);
            break;
        case Damage::PasswordOutOfRange:
            QCOMPARE(kept.size(), events);
            QCOMPARE(report.password, SettingsLoadReport::Password::Lost);
            QVERIFY(message.contains(u"the value \"Startup Password\""_s));
            QCOMPARE(store.read(Settings::TipNo), 7);
            break;
        }

        // The recovered store is sound: the next start reports nothing and keeps it all.
        const QStringList rows = familyRows(store, Settings::ScheduleEvents, {Settings::ScheduleDate.prefix});
        store.write(Settings::TipNo, 8);
        opened.reset();
        std::optional<SettingsStore> reopened(std::in_place, path());
        QVERIFY(reopened->loadReport().isEmpty());
        QCOMPARE(familyRows(*reopened, Settings::ScheduleEvents, {Settings::ScheduleDate.prefix}), rows);
        QCOMPARE(reopened->read(Settings::TipNo), 8);
    }

    void unreadableFileStartsAfreshAndSaysSo() {
        writeFile(path(), QByteArray(5000, 'x'));
        std::optional<SettingsStore> opened(std::in_place, path());
        SettingsStore& store = *opened;
        const SettingsLoadReport& report = store.loadReport();
        QCOMPARE(readFile(report.damagedCopy), QByteArray(5000, 'x'));
        QVERIFY(report.message().contains(u"all settings: the file could not be read as a settings file"_s));
        QVERIFY(report.message().contains(u"password protection was lost and must be set again"_s));
        QCOMPARE(store.read(Settings::ScheduleEventCount), 0);
    }

    void soundStoreHasNoReport() {
        fillStore(path());
        SettingsStore store(path());
        QVERIFY(store.loadReport().isEmpty());
        QCOMPARE(store.read(Settings::ScheduleEventCount), events);
    }
};

QTEST_GUILESS_MAIN(TestSettingsRecovery)
#include "tst_settings_recovery.moc"

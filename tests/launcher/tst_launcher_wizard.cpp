/*
 * Walks the add/modify wizard page by page against LauncherApp's recorded dialogs and settings.
 * Each test writes Add or Modify mode and the selected event into the settings, then builds and
 * shows a fresh wizard. It clicks Next, Back or Finish and checks the page, which buttons are
 * enabled, and the record the wizard hands over in the settings. Pages run welcome, program,
 * period, time and name; periods 4 and 5 skip the time page.
 */
#include "launcher/frm_add_launcher_event_wizard.h"
#include "launcher_app.h"
#include "widgets/wizard_frame_time_fields.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Wizard = TFrmAddLauncherEventWizard;

namespace {
const QDate today(2026, 12, 2); // the ManualClock's day; it reads 14:07:45
} // namespace

// The wizard's pages, their rules and what Finish hands over.
class TestLauncherWizard : public QObject {
    Q_OBJECT
private:
    // Made fresh for each test in init; the wizard is built on its context.
    std::unique_ptr<LauncherApp> m_app;
    std::unique_ptr<Wizard> m_wizard;

    // The mode and selected event (counted from 1) are written before the wizard is constructed,
    // since the wizard reads them when built: Modify with 2 opens the second stored event. The
    // check runs in a lambda because QVERIFY returns from its function on failure and so needs one
    // that returns void.
    Wizard& shownWizard(const QString& mode, int selected = 1) {
        m_app->settings->write(Settings::LauncherSelection, mode);
        m_app->settings->write(Settings::LauncherSelectedEvent, selected);
        m_wizard = std::make_unique<Wizard>(m_app->context, nullptr);
        m_wizard->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(m_wizard.get())); }();
        return *m_wizard;
    }
    void next() { m_wizard->nextButton()->click(); }
    // From the welcome page through the program and the period page.
    void toPeriod(int period, const QString& program = u"/usr/bin/backup"_s) {
        if (m_wizard->currentPage() == Wizard::WelcomePage)
            next();
        m_wizard->fileEdit()->setText(program);
        next();
        m_wizard->periodButton(period)->setChecked(true);
        next();
    }
    void enterTime(const QString& time, const QDate& date = today) {
        m_wizard->timeFields()->timeEdit()->setText(time);
        m_wizard->timeFields()->dateEdit()->setDate(date);
    }

private Q_SLOTS:
    void init() { m_app = std::make_unique<LauncherApp>(); }
    void cleanup() {
        // The wizard goes before the app whose context it was built on.
        m_wizard.reset();
        m_app.reset();
    }

    void pagesAndTheirButtons() {
        Wizard& wizard = shownWizard(u"Add"_s);
        QCOMPARE(wizard.windowTitle(), u"Add Launcher Event Wizard"_s);
        QCOMPARE(wizard.currentPage(), int(Wizard::WelcomePage));
        QVERIFY(!wizard.backButton()->isEnabled());
        QVERIFY(!wizard.finishButton()->isEnabled());
        next();
        QCOMPARE(wizard.currentPage(), int(Wizard::OpenFilePage));
        QVERIFY(wizard.backButton()->isEnabled());
        QVERIFY(!wizard.nextButton()->isEnabled());
        wizard.fileEdit()->setText(u"/usr/bin/backup"_s);
        QVERIFY(wizard.nextButton()->isEnabled());
        next();
        // TimeSetupPage2 is the period page, which comes before TimeSetupPage; button 0 is checked
        // by default.
        QCOMPARE(wizard.currentPage(), int(Wizard::TimeSetupPage2));
        QVERIFY(wizard.periodButton(0)->isChecked());
        QStringList items;
        for (int i = 0; i < 6; ++i)
            items.append(wizard.periodButton(i)->text());
        // The six buttons carry LauncherPeriods::all() in order, so button i is period i.
        QCOMPARE(items, LauncherPeriods::all());
        next();
        QCOMPARE(wizard.currentPage(), int(Wizard::TimeSetupPage));
        // Next stays off until a time is entered.
        QVERIFY(!wizard.nextButton()->isEnabled());
        enterTime(u"07:30"_s);
        QVERIFY(wizard.nextButton()->isEnabled());
        next();
        QCOMPARE(wizard.currentPage(), int(Wizard::TaskNamePage));
        QVERIFY(!wizard.nextButton()->isEnabled());
        QVERIFY(!wizard.finishButton()->isEnabled());
        wizard.nameEdit()->setText(u"Backup"_s);
        QVERIFY(wizard.finishButton()->isEnabled());
        // For a timed period, Back from the name page returns to the time page.
        wizard.backButton()->click();
        QCOMPARE(wizard.currentPage(), int(Wizard::TimeSetupPage));
    }

    void theTimeIsCheckedOnNext_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<bool>("message");
        // The last minute of the day passes to the name page. 24:00 is refused with the
        // invalid-time message, and a blank in the hour beeps once with no message; both refusals
        // stay on the time page.
        QTest::newRow("23:59 passes") << u"23:59"_s << int(Wizard::TaskNamePage) << 0 << false;
        QTest::newRow("24:00 is refused") << u"24:00"_s << int(Wizard::TimeSetupPage) << 0 << true;
        QTest::newRow("a blank in the hour") << u" 7:30"_s << int(Wizard::TimeSetupPage) << 1 << false;
    }
    void theTimeIsCheckedOnNext() {
        QFETCH(QString, time);
        QFETCH(int, page);
        QFETCH(int, beeps);
        QFETCH(bool, message);
        // The inform dialog is expected before the wizard opens, so the seam accepts the message.
        if (message)
            m_app->dialogs.expectInform();
        shownWizard(u"Add"_s);
        // Period 1 is Daily, which shows the time page.
        toPeriod(1);
        enterTime(time);
        next();
        QCOMPARE(m_wizard->currentPage(), page);
        QCOMPARE(m_app->dialogs.beeps(), beeps);
        if (message)
            QCOMPARE(m_app->dialogs.lastText(), WizardTimeFields::invalidTimeMessage());
    }

    void periodsWithoutATimeSkipTheTimePage_data() {
        QTest::addColumn<int>("period");
        QTest::newRow("when Quillory starts") << 4;
        QTest::newRow("when connecting") << 5;
    }
    void periodsWithoutATimeSkipTheTimePage() {
        QFETCH(int, period);
        Wizard& wizard = shownWizard(u"Add"_s);
        // A program path containing a blank is kept as it is in the record.
        toPeriod(period, u"/usr/bin/mail client"_s);
        QCOMPARE(wizard.currentPage(), int(Wizard::TaskNamePage));
        // The fields were filled with today and this minute.
        QCOMPARE(wizard.timeFields()->timeText(), u"14:07"_s);
        QCOMPARE(wizard.timeFields()->dateEdit()->value(), today);
        wizard.backButton()->click();
        // Back from the name page skips the time page as well.
        QCOMPARE(wizard.currentPage(), int(Wizard::TimeSetupPage2));
        next();
        wizard.nameEdit()->setText(u"Mail"_s);
        wizard.finishButton()->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        SettingsStore& store = *m_app->settings;
        // Finish in Add mode raises only the added hand-over's waiting flag. Its record keeps
        // today's date but the time 31:31, not the 14:07 in the fields, and the modified hand-over
        // key is never written.
        QVERIFY(store.read(Settings::LauncherEventFamily.added.waiting));
        QCOMPARE(EventListStore::readHandOff(store, Settings::LauncherEventFamily, Settings::LauncherEventFamily.added),
                 LauncherStore::toRecord({u"Mail"_s, today, u"31:31"_s, LauncherPeriods::all().at(period),
                                          u"/usr/bin/mail client"_s}));
        QVERIFY(!store.exists(Settings::LauncherEventFamily.modified.waiting));
    }

    void finishHandsOverATimedEvent() {
        Wizard& wizard = shownWizard(u"Add"_s);
        // Period 2 is Weekly; the date three days ahead and 09:05 go into the record as entered.
        toPeriod(2);
        enterTime(u"09:05"_s, today.addDays(3));
        next();
        wizard.nameEdit()->setText(u"Weekly report"_s);
        wizard.finishButton()->click();
        const EventFamily& family = Settings::LauncherEventFamily;
        QCOMPARE(EventListStore::readHandOff(*m_app->settings, family, family.added),
                 LauncherStore::toRecord(
                     {u"Weekly report"_s, today.addDays(3), u"09:05"_s, u"Weekly"_s, u"/usr/bin/backup"_s}));
    }

    void cancelHandsOverNothing() {
        Wizard& wizard = shownWizard(u"Add"_s);
        toPeriod(1);
        button(&wizard, u"CancelButton"_s)->click();
        // Cancel writes no hand-over, not even the waiting key.
        QVERIFY(!m_app->settings->exists(Settings::LauncherEventFamily.added.waiting));
    }

    void modifyOpensWithTheEvent_data() {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("timeShown");
        QTest::newRow("daily") << u"Daily"_s << u"07:00"_s << true;
        QTest::newRow("when Quillory starts") << u"When Quillory Starts"_s << u"31:31"_s << false;
    }
    void modifyOpensWithTheEvent() {
        QFETCH(QString, period);
        QFETCH(QString, time);
        QFETCH(bool, timeShown);
        // Dated two days back; opening the wizard accepts the past date, and finishing hands it
        // over unchanged.
        const LauncherEvent stored{u"Paper"_s, today.addDays(-2), time, period, u"/usr/bin/news"_s};
        m_app->writeEvents({launcherEvent(u"other"_s, u"Daily"_s, today, u"10:00"_s, m_app->program()), stored});
        // Event 2 is "Paper", stored after "other".
        Wizard& wizard = shownWizard(u"Modify"_s, 2);
        QCOMPARE(wizard.windowTitle(), u"Modify Launcher Event Wizard"_s);
        QCOMPARE(wizard.nameEdit()->text(), u"Paper"_s);
        QCOMPARE(wizard.fileEdit()->text(), u"/usr/bin/news"_s);
        QVERIFY(wizard.periodButton(LauncherPeriods::indexOf(period))->isChecked());
        // For a period without a time, the fields start empty: the empty time text and a null
        // date, not the stored 31:31 and date.
        QCOMPARE(wizard.timeFields()->timeText(), timeShown ? time : WizardTimeFields::emptyTime());
        QCOMPARE(wizard.timeFields()->dateEdit()->value(), timeShown ? stored.date : QDate());
        // With date and time the event can be finished from the first page.
        QCOMPARE(wizard.finishButton()->isEnabled(), timeShown);
        if (!timeShown)
            return;
        // Finishing without edits hands the same record over under the modified hand-over.
        wizard.finishButton()->click();
        const EventFamily& family = Settings::LauncherEventFamily;
        QVERIFY(m_app->settings->read(family.modified.waiting));
        QCOMPARE(EventListStore::readHandOff(*m_app->settings, family, family.modified),
                 LauncherStore::toRecord(stored));
    }

    void theWelcomePageCanBeSkipped() {
        {
            Wizard& wizard = shownWizard(u"Add"_s);
            wizard.welcomeCheckBox()->setChecked(true);
            button(&wizard, u"CancelButton"_s)->click();
        }
        Wizard& wizard = shownWizard(u"Add"_s);
        // The next wizard opens on the program page, yet Back still reaches the welcome page.
        QCOMPARE(wizard.currentPage(), int(Wizard::OpenFilePage));
        QVERIFY(wizard.backButton()->isEnabled());
        wizard.backButton()->click();
        QCOMPARE(wizard.currentPage(), int(Wizard::WelcomePage));
    }

    void browsingPicksTheProgram() {
        const QString chosen = m_app->program();
        // The open-file answer is queued before Browse asks. It replaces the old text in the edit
        // and enables Next.
        m_app->dialogs.answerOpenFile(chosen);
        Wizard& wizard = shownWizard(u"Add"_s);
        next();
        wizard.fileEdit()->setText(m_app->home.root() + u"/old/tool"_s);
        wizard.browseButton()->click();
        QCOMPARE(wizard.fileEdit()->text(), chosen);
        QCOMPARE(m_app->dialogs.asked().last().title, u"Browse..."_s);
        QVERIFY(wizard.nextButton()->isEnabled());
    }
};

QTEST_MAIN(TestLauncherWizard)
#include "tst_launcher_wizard.moc"

/*
 * Tests the wizard frame through a small wizard of the test's own, with a fresh child-window
 * fixture for each test, and clicks buttons found by their object names. Every wizard comes from
 * shownWizard, which destroys any earlier wizard and writes "Add" to testSelection before building
 * a new one on the fixture's context. cleanup destroys the wizard before the fixture it was built
 * on. One test closes a wizard and opens a second to check what the first kept in the layout file;
 * another runs once with Finish and once with Cancel.
 */
#include "child_window_fixture.h"
#include "modal_driver.h"
#include "test_wizard.h"
#include "widgets/help_viewer.h"

#include <QTest>

// The frame every event wizard is built on, driven through a small wizard of the test's own.
class TestWizardFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_app = std::make_unique<ChildWindowFixture>(); }
    void cleanup() {
        m_wizard.reset();
        m_app.reset();
    }

    void opensOnTheWelcomePage() {
        TestWizard& wizard = shownWizard();
        QCOMPARE(wizard.objectName(), u"TFrmTestWizard"_s);
        QCOMPARE(HelpViewer::helpTopic(&wizard), TestWizard::HelpTopic);
        QCOMPARE(wizard.currentPage(), int(TestWizard::WelcomePage));
        QVERIFY(!wizard.backButton()->isEnabled());
        QVERIFY(wizard.nextButton()->isEnabled());
        QVERIFY(!wizard.finishButton()->isEnabled());
        QCOMPARE(wizard.welcomeCheckBox()->text(), u"&Don't show this welcome message again"_s);
        // The four buttons must carry these object names, because the other tests find and click
        // them by name.
        for (const QString& name : {u"BackButton"_s, u"NextButton"_s, u"CancelButton"_s, u"FinishButton"_s})
            QVERIFY2(wizard.findChild<QPushButton*>(name), qPrintable(name));
    }

    void nextAndBackFollowThePages() {
        TestWizard& wizard = shownWizard();
        button(&wizard, u"NextButton"_s)->click();
        QCOMPARE(wizard.currentPage(), int(TestWizard::OptionPage));
        QVERIFY(wizard.backButton()->isEnabled());
        button(&wizard, u"NextButton"_s)->click();
        QCOMPARE(wizard.currentPage(), int(TestWizard::NamePage));
        QVERIFY(!wizard.nextButton()->isEnabled());
        QVERIFY(!wizard.finishButton()->isEnabled()); // the page's own rule: a name first
        // One character is enough for the name page to enable Finish.
        child<QLineEdit>(&wizard, u"NameEdit"_s)->setText(u"x"_s);
        QVERIFY(wizard.finishButton()->isEnabled());
        button(&wizard, u"BackButton"_s)->click();
        // The two clicks step back from NamePage to OptionPage and then to WelcomePage.
        button(&wizard, u"BackButton"_s)->click();
        QCOMPARE(wizard.currentPage(), int(TestWizard::WelcomePage));
        QVERIFY(!wizard.backButton()->isEnabled());
    }

    void theWelcomeBoxAndKeptControlsAreRemembered() {
        TestWizard& first = shownWizard();
        first.welcomeCheckBox()->setChecked(true);
        child<QCheckBox>(&first, u"KeptCheckBox"_s)->setChecked(true);
        button(&first, u"CancelButton"_s)->click();
        m_wizard.reset(); // closed and gone: what it keeps is in the layout file
        // The file is read back from disk after the wizard is gone, so the section must have been
        // written when the wizard closed.
        LayoutIni reread(m_app->home.folders().layoutIniPath());
        QVERIFY(reread.hasSection(u"TFrmTestWizard"_s));

        // With the welcome box checked, the next wizard opens past the welcome page, and Back
        // still reaches that page.
        TestWizard& wizard = shownWizard();
        QCOMPARE(wizard.currentPage(), int(TestWizard::OptionPage));
        QVERIFY(wizard.backButton()->isEnabled());
        QVERIFY(child<QCheckBox>(&wizard, u"KeptCheckBox"_s)->isChecked());
        button(&wizard, u"BackButton"_s)->click();
        QCOMPARE(wizard.currentPage(), int(TestWizard::WelcomePage));
    }

    void finishHandsOverAndCancelDoesNot_data() {
        QTest::addColumn<bool>("finish");
        QTest::newRow("finish") << true;
        QTest::newRow("cancel") << false;
    }
    void finishHandsOverAndCancelDoesNot() {
        QFETCH(bool, finish);
        // The flag starts false, so only Finish can turn it true and Cancel must leave it false.
        m_app->settings->write(testFamily.added.waiting, false);
        TestWizard& wizard = shownWizard();
        button(&wizard, u"NextButton"_s)->click();
        button(&wizard, u"NextButton"_s)->click();
        child<QLineEdit>(&wizard, u"NameEdit"_s)->setText(u"handed over"_s);
        button(&wizard, finish ? u"FinishButton"_s : u"CancelButton"_s)->click();
        QCOMPARE(wizard.result(), int(finish ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(m_app->settings->read(testFamily.added.waiting), finish);
        // The typed name must be the first entry handed over for the added list.
        if (finish)
            QCOMPARE(EventListStore::readHandOff(*m_app->settings, testFamily, testFamily.added).at(0).toString(),
                     u"handed over"_s);
    }

private:
    TestWizard& shownWizard() {
        m_wizard.reset();
        m_app->settings->write(testSelection, u"Add"_s);
        m_wizard = std::make_unique<TestWizard>(m_app->context, nullptr);
        m_wizard->show();
        // A wizard that fails to appear only gives a warning, so the test goes on and fails at its
        // own checks.
        if (!QTest::qWaitForWindowExposed(m_wizard.get()))
            qWarning("the wizard was not shown");
        return *m_wizard;
    }

    std::unique_ptr<ChildWindowFixture> m_app;
    std::unique_ptr<TestWizard> m_wizard;
};

QTEST_MAIN(TestWizardFrame)
#include "tst_wizard_frame.moc"

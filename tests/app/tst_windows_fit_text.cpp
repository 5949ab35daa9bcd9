#include "app/child_window_classes.h"
#include "app/frm_about.h"
#include "app/frm_add_shortcut.h"
#include "app/frm_close_screen.h"
#include "app/frm_password.h"
#include "app/frm_remove_shortcut.h"
#include "app/frm_tips.h"
#include "backup/wizard/frm_backup.h"
#include "child_window_fixture.h"
#include "contacts/contact_tables.h"
#include "contacts/frm_email_popup.h"
#include "diary/frm_diary_password.h"
#include "launcher/frm_add_launcher_event_wizard.h"
#include "mail/frm_new_mail.h"
#include "prefs/frm_preferences.h"
#include "schedule/frm_add_schedule_event_wizard.h"
#include "schedule/frm_schedule_popup.h"
#include "schedule/schedule_event.h"
#include "sync/sync_service.h"
#include "sync/windows/frm_sync_account.h"
#include "text_fit.h"
#include "widgets/child_window.h"
#include "widgets/child_window_host.h"
#include "widgets/child_window_registry.h"
#include "widgets/wizard_frame.h"

#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The windows the program opens by itself or from a command, each built as it is there.
using DialogFactory = std::function<QWidget*(ChildWindowFixture&)>;

QWidget* reminder(ChildWindowFixture& f, const QString& kind) {
    return new TFrmSchedulePopup(
        f.context, {u"Meet the plumber about the kitchen"_s, kind, QDate(2026, 12, 24), u"15:30"_s, u"Yes"_s},
        &f.area);
}

QMap<QString, DialogFactory> dialogs() {
    return {
        {u"Add Schedule Event wizard"_s,
         [](ChildWindowFixture& f) {
             return new TFrmAddScheduleEventWizard(f.context, &f.area);
         }},
        {u"Add Launcher Event wizard"_s,
         [](ChildWindowFixture& f) {
             return new TFrmAddLauncherEventWizard(f.context, &f.area);
         }},
        {u"Backup wizard"_s,
         [](ChildWindowFixture& f) {
             return new TFrmBackup(f.context, &f.area);
         }},
        {u"Reminder"_s,
         [](ChildWindowFixture& f) {
             return reminder(f, ScheduleKinds::reminder());
         }},
        {u"Appointment"_s,
         [](ChildWindowFixture& f) {
             return reminder(f, ScheduleKinds::appointment());
         }},
        {u"Call"_s,
         [](ChildWindowFixture& f) {
             return reminder(f, ScheduleKinds::call());
         }},
        {u"Business"_s,
         [](ChildWindowFixture& f) {
             return reminder(f, ScheduleKinds::business());
         }},
        {u"Start-up password"_s,
         [](ChildWindowFixture& f) {
             return new TFrmPassword([](const QString&) { return false; }, f.dialogs, &f.area);
         }},
        {u"Diary password"_s,
         [](ChildWindowFixture& f) {
             return new TFrmDiaryPassword(f.context, &f.area);
         }},
        {u"Tip of the day"_s,
         [](ChildWindowFixture& f) {
             return new TFrmTips(*f.settings, &f.area);
         }},
        {u"New mail notice"_s,
         [](ChildWindowFixture& f) {
             return new TFrmNewMail(f.context, 12, &f.area);
         }},
        {u"About"_s,
         [](ChildWindowFixture& f) {
             return new TFrmAbout(
                 f.shell, QUrl(u"https://quillory.example/"_s), u"author@quillory.example"_s, [](int) {},
                 &f.area);
         }},
        {u"Add Shortcut"_s,
         [](ChildWindowFixture& f) {
             return new TFrmAddShortcut(f.dialogs, &f.area);
         }},
        {u"Remove Shortcut"_s,
         [](ChildWindowFixture& f) {
             return new TFrmRemoveShortcut(*f.settings, f.dialogs, &f.area);
         }},
        {u"Exit"_s,
         [](ChildWindowFixture& f) {
             return new TFrmCloseScreen(*f.settings, &f.area);
         }},
        {u"Preferences"_s,
         [](ChildWindowFixture& f) {
             return new TFrmPreferences(f.context, &f.area);
         }},
        {u"Sync account"_s,
         [](ChildWindowFixture& f) {
             auto* service = new SyncService(f.context, [] { return nullptr; }, &f.area);
             return new TFrmSyncAccount(f.context, *service, &f.area);
         }},
        {u"E-mail address picker"_s,
         [](ChildWindowFixture& f) {
             return new TFrmEmailPopup(f.context, &f.area);
         }},
    };
}

// Someone whose birthday is today, for the birthday notice.
void addContactBornToday(ChildWindowFixture& f) {
    auto contacts = ContactTables::openContacts(f.home.folders().dataDir());
    contacts->insert();
    contacts->setText(u"FirstName"_s, u"Bartholomew"_s);
    contacts->setText(u"SurName"_s, u"Featherstonehaugh-Winterbottom"_s);
    contacts->setDate(u"BirthDate"_s, f.clock.today().addYears(-40));
    contacts->post();
}

// The pages a user can bring up in a window: each page of every tab widget (nested ones too) and
// each page of a wizard. A window without pages has none.
QList<QWidget*> pagesOf(const QWidget* window) {
    QList<QWidget*> pages;
    for (const QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        for (int index = 0; index < tabs->count(); ++index) {
            if (tabs->isTabVisible(index))
                pages.append(tabs->widget(index));
        }
    }
    if (qobject_cast<const WizardFrame*>(window)) {
        const auto* notebook = window->findChild<QStackedWidget*>(u"Notebook"_s);
        for (int index = 0; index < notebook->count(); ++index)
            pages.append(notebook->widget(index));
    }
    return pages;
}

// Shows `page` and every page holding it, as clicking their tabs (or Next in a wizard) would.
void bringForward(QWidget* page, const QWidget* window) {
    for (QWidget* widget = page; widget != window; widget = widget->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget());
        if (!stack)
            continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(widget);
        else
            stack->setCurrentWidget(widget);
    }
    QApplication::processEvents();
}

} // namespace

// Every window at the desktop's font and with a font twice as large (as at 2x scale), in the
// Fusion style: each visible label and button gets the room its text asks for, and each control
// has a name a screen reader can say, on every tab page and wizard page.
class TestWindowsFitText : public QObject {
    Q_OBJECT
private slots:
    void fitsItsTextAndNamesItsControls_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<double>("fontScale");
        QStringList windows;
        for (const ChildWindowEntry& entry : programWindows()) {
            if (entry.factory)
                windows.append(entry.className);
        }
        windows += dialogs().keys();
        for (const QString& window : windows) {
            QTest::addRow("%s, desktop font", qPrintable(window)) << window << 1.0;
            QTest::addRow("%s, 2x font", qPrintable(window)) << window << 2.0;
        }
    }

    void fitsItsTextAndNamesItsControls() {
        QFETCH(QString, window);
        QFETCH(double, fontScale);
        LargerFont font(fontScale);
        ChildWindowFixture f;
        // As the program starts: the configuration with its defaults, the data folder's tables.
        f.config.load(*f.settings, f.home.folders());
        ContactTables::ensureDataFolder(f.home.folders());
        addContactBornToday(f);
        f.area.resize(1600, 1200);
        f.area.show();
        ChildWindowRegistry registry(programWindows());
        ChildWindowHost host(f.area, registry, f.context);
        std::unique_ptr<QWidget> dialog;
        QPointer<QWidget> shown;
        if (registry.isAvailable(window)) {
            shown = host.open(window);
            QVERIFY2(shown, qPrintable(f.dialogs.lastText()));
            // The birthday notice shows itself once its check found someone.
            QTRY_VERIFY(shown && shown->isVisible());
        } else {
            dialog.reset(dialogs().value(window)(f));
            shown = dialog.get();
            shown->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(shown->window()));
        // A wizard keeps its size from page to page and a tab widget its size from tab to tab:
        // each page must fit in it.
        const QList<QWidget*> pages = pagesOf(shown);
        for (qsizetype index = 0; index < qMax<qsizetype>(pages.size(), 1); ++index) {
            QString where = u"window"_s;
            if (!pages.isEmpty()) {
                bringForward(pages[index], shown);
                where = u"page %1 %2"_s.arg(index).arg(pages[index]->objectName());
            }
            const TextFit fit = textFit(shown);
            QVERIFY(fit.checked > 0);
            QVERIFY2(fit.cut.isEmpty(), qPrintable(where + u": "_s + fit.cut.join(u"; "_s)));
            const QStringList unnamed = unnamedControls(shown);
            QVERIFY2(unnamed.isEmpty(), qPrintable(where + u" unnamed: "_s + unnamed.join(u"; "_s)));
        }
        host.closeAllForExit();
    }
};

QTEST_MAIN(TestWindowsFitText)
#include "tst_windows_fit_text.moc"

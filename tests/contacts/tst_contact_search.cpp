// Quick search, search by field, the one-field filter, the advanced filter list and the
// page rules, through the real window on contacts with names in several scripts.
#include "contacts_app.h"
#include "contacts/advanced_search_page.h"
#include "contacts/general_page.h"
#include "core/settings_names.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {
// Builds one "caption=data" string per stored filter row, from index 0 up to the stored
// FilterCount. It then adds "<stray row>" if a caption still exists at index FilterCount. For
// example, after three rows are saved and one is removed, the count is 2 and index 2 must be gone.
// A removal that left the old last row behind would therefore fail the comparison.
QStringList storedFilters(const SettingsStore& store) {
    QStringList rows;
    const int count = store.read(Settings::FilterCount);
    for (int i = 0; i < count; ++i)
        rows << store.read(Settings::FilterCaption.at(i)) + u'=' + store.read(Settings::FilterData.at(i));
    if (store.exists(Settings::FilterCaption.at(count)))
        rows << u"<stray row>"_s;
    return rows;
}
} // namespace

class TestContactSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row sets which radio is checked, what is typed into the quick search box, and the first
    // name of the contact the cursor should land on. The rows type lower case against capitalised
    // names in several scripts, a surname with an apostrophe, and "YIL" in capitals against a
    // Turkish surname. The last row expects the contact nearest after the typed text, not an exact
    // match.
    void quickSearch_data() {
        QTest::addColumn<bool>("bySurname");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found"); // first name
        QTest::newRow("first name, lower case cedilla") << false << "çağ" << "Çağrı";
        QTest::newRow("first name, double acute") << false << "ödö" << "Ödön";
        QTest::newRow("first name, Greek") << false << "ἀθη" << "Ἀθηνᾶ";
        QTest::newRow("surname with apostrophe") << true << "o'b" << "Siobhán";
        QTest::newRow("surname, dotless i") << true << "YIL" << "Çağrı";
        QTest::newRow("surname, nearest after") << true << "L" << "Siobhán";
    }
    // Opens the real window on the multilingual contacts and types into the quick search box. It
    // checks the current contact's first name and that the table's active index is still the
    // record order.
    void quickSearch() {
        QFETCH(bool, bySurname);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        ContactsApp app;
        app.addContacts(multilingualContacts());
        TFrmContactManager& w = app.open();
        GeneralPage& page = *w.generalPage();
        (bySurname ? page.BySurnameRadio : page.ByNameRadio)->setChecked(true);
        typeText(page.QuickSearchEdit, typed);
        QCOMPARE(w.contacts().text(u"FirstName"_s), found);
        QCOMPARE(w.contacts().indexName(), u"Arranged"_s); // the order stays by record
    }

    // Walks the search-by-field box through three field choices. Record No swaps the free-text
    // edit for a number edit. Surname searches incrementally with completion. City/State leaves
    // the previous search field in force.
    void searchByField() {
        ContactsApp app;
        app.addContacts(multilingualContacts());
        TFrmContactManager& w = app.open();
        AdvancedSearchPage& page = *w.searchPage();
        w.pages()->setCurrentWidget(&page);
        page.SearchFieldCombo->setCurrentText(u"Record No"_s);
        // Only the edit suited to the chosen field is visible, checked relative to the window so
        // the test does not depend on the window being shown.
        QVERIFY(page.RecordNoSearchEdit->isVisibleTo(&w) && !page.IncrementalSearchEdit->isVisibleTo(&w));
        page.RecordNoSearchEdit->setText(u"3"_s);
        QCOMPARE(w.contacts().recordNumber(), 3);
        // Text that is not a whole number leaves the cursor on record 3.
        page.RecordNoSearchEdit->setText(u"3x"_s); // ignored
        QCOMPARE(w.contacts().recordNumber(), 3);

        page.SearchFieldCombo->setCurrentText(u"Surname"_s);
        QVERIFY(!page.RecordNoSearchEdit->isVisibleTo(&w) && page.IncrementalSearchEdit->isVisibleTo(&w));
        // Typing "kov" lands on Kovács. The edit is completed to the full surname, and the added
        // "ács" is left selected so the next keystroke replaces it.
        typeText(page.IncrementalSearchEdit, u"kov"_s);
        QCOMPARE(w.contacts().text(u"FirstName"_s), u"Ödön"_s);
        QCOMPARE(page.IncrementalSearchEdit->text(), u"kovács"_s);
        QCOMPARE(page.IncrementalSearchEdit->selectedText(), u"ács"_s);

        page.SearchFieldCombo->setCurrentText(u"City/State"_s); // not a search field: no change
        // The edit still holds the completed surname, so it is emptied before typing the Greek
        // prefix.
        page.IncrementalSearchEdit->clear();
        typeText(page.IncrementalSearchEdit, u"Παπ"_s);
        // The match on "Παπ" is found by surname, which shows that choosing City/State did not
        // change the search field.
        QCOMPARE(w.contacts().text(u"FirstName"_s), u"Ἀθηνᾶ"_s);
    }

    // Each row gives a filter field, the text typed into the filter box, and the first names that
    // should remain, in record order. Both "izmir" and "İZMİR" must match the same two contacts.
    // An all-capitals Greek surname must match its mixed-case form. The last row expects no
    // contacts at all.
    void oneFieldFilter_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("city in lower case") << "City/State" << "izmir" << QStringList{u"Çağrı"_s, u"Siobhán"_s};
        QTest::newRow("city, Turkish capitals") << "City/State" << "İZMİR" << QStringList{u"Çağrı"_s, u"Siobhán"_s};
        QTest::newRow("apostrophe") << "Surname" << "o'brien" << QStringList{u"Siobhán"_s};
        QTest::newRow("Greek without case") << "Surname" << "ΠΑΠΠᾶ" << QStringList{u"Ἀθηνᾶ"_s};
        QTest::newRow("gender") << "Gender" << "female" << QStringList{u"Ἀθηνᾶ"_s, u"Siobhán"_s};
        QTest::newRow("nobody") << "Notes" << "x" << QStringList();
    }
    // Reads the first name of every row left in the filtered table through the grid text, then
    // checks that the result grid shows the same number of rows.
    void oneFieldFilter() {
        QFETCH(QString, field);
        QFETCH(QString, data);
        QFETCH(QStringList, shown);
        ContactsApp app;
        app.addContacts(multilingualContacts());
        TFrmContactManager& w = app.open();
        AdvancedSearchPage& page = *w.searchPage();
        w.pages()->setCurrentWidget(&page);
        page.FilterFieldCombo->setCurrentText(field);
        page.FilterDataEdit->setText(data);
        QStringList firstNames;
        for (int row = 0; row < w.contacts().recordCount(); ++row)
            firstNames << w.contacts().gridText(row, w.contacts().fieldIndex(u"FirstName"_s));
        QCOMPARE(firstNames, shown);
        QCOMPARE(page.ResultGrid->model()->rowCount(), shown.size());
        page.FilterDataEdit->clear(); // all again
        // Emptying the filter box removes the filter, so all four contacts come back.
        QCOMPARE(w.contacts().recordCount(), 4);
    }

    // Added, removed and renumbered in the store, and there again after a restart.
    void advancedFilterList() {
        ContactsApp app;
        app.addContacts(multilingualContacts());
        {
            TFrmContactManager& w = app.open();
            AdvancedSearchPage& page = *w.searchPage();
            // A fresh store has no filter rows. Both actions are disabled while nothing has been
            // entered.
            QCOMPARE(app.settings->read(Settings::FilterCount), 0);
            QVERIFY(!page.AddFilterAction->isEnabled() && !page.ActivateFilterAction->isEnabled());
            const QList<std::pair<QString, QString>> rows = {
                {u"Gender"_s, u"female"_s}, {u"Country"_s, u"Ireland"_s}, {u"Surname"_s, u"O'Brien"_s}};
            for (const auto& [field, data] : rows) {
                page.AdvancedFieldsCombo->setCurrentText(field);
                QVERIFY(page.AdvancedDataEdit->text().isEmpty()); // a new field empties the box
                page.AdvancedDataEdit->setText(data);
                page.AddFilterAction->trigger();
            }
            // The store keeps the field as shown in the combo ("Surname"). The expression uses the
            // table field name "SurName", puts each value in single quotes with apostrophes
            // doubled, and joins the conditions with "  AND  ".
            QCOMPARE(storedFilters(*app.settings),
                     (QStringList{u"Gender=female"_s, u"Country=Ireland"_s, u"Surname=O'Brien"_s}));
            QCOMPARE(page.filterList().expression(),
                     u"Gender='female'  AND  Country='Ireland'  AND  SurName='O''Brien'"_s);
            // Removing the middle row moves "Surname" down to index 1. storedFilters also checks
            // that nothing is left at index 2. The selection then goes to the first row.
            page.FilterList->selectRow(1);
            page.RemoveFilterAction->trigger();
            QCOMPARE(storedFilters(*app.settings), (QStringList{u"Gender=female"_s, u"Surname=O'Brien"_s}));
            QCOMPARE(page.FilterList->currentRow(), 0);

            // Activating applies both remaining rows at once, Gender female and the O'Brien
            // surname, which leaves only Siobhán. The action's caption then flips to the opposite
            // command.
            page.ActivateFilterAction->trigger();
            QCOMPARE(page.ActivateFilterAction->text(), u"Deactivate &Filter"_s);
            QCOMPARE(w.contacts().recordCount(), 1);
            QCOMPARE(w.contacts().text(u"FirstName"_s), u"Siobhán"_s);
            page.ActivateFilterAction->trigger();
            QCOMPARE(page.ActivateFilterAction->text(), u"Activate &Filter"_s);
            QCOMPARE(w.contacts().recordCount(), 4);

            page.FilterList->clearSelection();
            // The information dialog must be expected before the trigger, because removing with no
            // selection shows it instead of removing anything.
            app.dialogs.expectInform();
            page.RemoveFilterAction->trigger();
            QCOMPARE(app.dialogs.lastText(), u"No item is selected"_s);
            // The window is closed inside the block so that its reference is not used after the
            // application is reopened below.
            app.close();
        }
        // Reopening reads the two remaining rows back from the store. Column 1 holds the filter
        // data, and the first row is current again.
        TFrmContactManager& again = app.open();
        QTableWidget* list = again.searchPage()->FilterList;
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->item(1, 1)->text(), u"O'Brien"_s);
        QCOMPARE(list->currentRow(), 0);
    }

    // Leaving the search page shows every contact again and stays on the one chosen.
    void seeDetailsKeepsTheChosenContact() {
        ContactsApp app;
        app.addContacts(multilingualContacts());
        TFrmContactManager& w = app.open();
        AdvancedSearchPage& page = *w.searchPage();
        w.pages()->setCurrentWidget(&page);
        // "Female" with a capital letter still matches both female contacts, the same two as
        // "female" in the one-field filter.
        page.FilterFieldCombo->setCurrentText(u"Gender"_s);
        page.FilterDataEdit->setText(u"Female"_s);
        // Moving the result grid's current row moves the contacts cursor. Row 1 of the two
        // filtered rows is Siobhán.
        page.ResultGrid->setCurrentIndex(page.ResultGrid->model()->index(1, 0));
        QCOMPARE(w.contacts().text(u"FirstName"_s), u"Siobhán"_s);
        // See Details returns to the first page, removes the filter and keeps the cursor on the
        // chosen contact among all four.
        page.SeeDetailsButton->click();
        QCOMPARE(w.pages()->currentIndex(), 0);
        QVERIFY(!w.contacts().isFiltered());
        QCOMPARE(w.contacts().recordCount(), 4);
        QCOMPARE(w.contacts().text(u"FirstName"_s), u"Siobhán"_s);
        // Coming back applies the one-field filter again.
        w.pages()->setCurrentWidget(&page);
        // Returning to the search page applies the Gender filter again, so two contacts are shown.
        QCOMPARE(w.contacts().recordCount(), 2);
        QVERIFY(w.DeleteAction->isEnabled());
        w.pages()->setCurrentIndex(2);
        QVERIFY(!w.DeleteAction->isEnabled()); // never on "Parameters"
    }
};

// QTEST_MAIN creates a full application object, which the real window and its widgets need.
QTEST_MAIN(TestContactSearch)
#include "tst_contact_search.moc"

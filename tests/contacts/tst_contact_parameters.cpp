// The parameter lists through the real window: the cascade delete with its question, the
// empty-name rule, the refused detail inserts, and the interests picker.
#include "contacts_app.h"
#include "contacts/other_info_page.h"
#include "contacts/parameters_page.h"

#include <QComboBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;
using List = ParametersPage::List;

namespace {

// Countries with their cities, categories with their interests, as a user made them.
void addParameters(const ContactsApp& app) {
    // Cities are opened against the countries table and interests against the categories table.
    // Each detail row is inserted while its master row is current, right after that row is posted.
    // This leaves 2 countries, 4 cities (3 and 1), 2 categories and 2 interests.
    auto countries = ContactTables::openCountries(app.dataDir());
    auto cities = ContactTables::openCities(app.dataDir(), countries.get());
    const QList<std::pair<QString, QStringList>> places = {
        {u"Türkiye"_s, {u"İzmir"_s, u"Ankara"_s, u"Çanakkale"_s}}, {u"Ελλάδα"_s, {u"Ἀθῆναι"_s}}};
    // The order matters: a country is posted before its cities are inserted, because a city insert
    // is refused while its country is not posted.
    for (const auto& [country, names] : places) {
        countries->insert();
        countries->setText(u"CountryName"_s, country);
        countries->post();
        for (const QString& name : names) {
            cities->insert();
            cities->setText(u"CityName"_s, name);
            cities->post();
        }
    }
    auto categories = ContactTables::openCategories(app.dataDir());
    auto interests = ContactTables::openInterests(app.dataDir(), categories.get());
    const QList<std::pair<QString, QString>> hobbies = {{u"Games"_s, u"Chess"_s}, {u"Sports"_s, u"Sailing"_s}};
    for (const auto& [category, interest] : hobbies) {
        categories->insert();
        categories->setText(u"Category"_s, category);
        categories->post();
        interests->insert();
        interests->setText(u"Interest"_s, interest);
        interests->post();
    }
}

// Opens a separate RecordTable on the named file, so the count comes from what is on disk rather
// than from the window's tables. The table is released when the function returns.
int rowsOf(const ContactsApp& app, const QString& file) {
    auto table = std::make_unique<RecordTable>();
    table->setDatabaseName(app.dataDir());
    table->setTableName(file);
    table->open();
    return table->recordCount();
}

} // namespace

class TestContactParameters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cascadeDeleteAsks_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps everything") << false;
        QTest::newRow("Yes deletes the country and its cities") << true;
    }
    // The first country, with three cities, is current. Deleting it asks one question with one
    // beep. Yes removes the country and its three cities; No leaves everything in place.
    void cascadeDeleteAsks() {
        QFETCH(bool, yes);
        ContactsApp app;
        addParameters(app);
        TFrmContactManager& w = app.open();
        ParametersPage& page = *w.parametersPage();
        w.pages()->setCurrentWidget(&page);
        QCOMPARE(page.table(List::Countries).text(u"CountryName"_s), u"Türkiye"_s);
        QCOMPARE(page.table(List::Cities).recordCount(), 3);
        // The conditional is used only to choose which answer to set up before the delete.
        yes ? app.dialogs.answerYes() : app.dialogs.answerNo();
        page.deleteFrom(List::Countries);
        QCOMPARE(app.dialogs.lastText(), u"All the cities connected to this record will also be deleted, are you "
                                         "sure want to continue?"_s);
        QCOMPARE(app.dialogs.beeps(), 1);
        // Worked counts: Yes leaves 2 - 1 = 1 country and 4 - 3 = 1 city; No leaves 2 and 4.
        QCOMPARE(rowsOf(app, ContactTables::countriesFile), yes ? 1 : 2);
        QCOMPARE(rowsOf(app, ContactTables::citiesFile), yes ? 1 : 4); // Ἀθῆναι stays
        if (yes)
            QCOMPARE(w.statusText(), u"The record has been deleted."_s);
    }

    void emptyNameIsNotKept_data() {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        const QString blank = u"You can not leave this field blank!"_s;
        QTest::newRow("blood type") << int(List::BloodTypes) << "BloodType" << blank;
        QTest::newRow("country") << int(List::Countries) << "CountryName" << blank;
        QTest::newRow("city") << int(List::Cities) << "CityName" << u"You can not leave \"City Name\" field blank!"_s;
        QTest::newRow("interest") << int(List::Interests) << "Interest" << blank;
    }
    // For each list, a blank name is refused on post with a message, and the record count goes
    // back to its earlier value. The cities message names its field. A record with a name then
    // posts and adds exactly one row.
    void emptyNameIsNotKept() {
        QFETCH(int, list);
        QFETCH(QString, field);
        QFETCH(QString, message);
        ContactsApp app;
        addParameters(app);
        TFrmContactManager& w = app.open();
        ParametersPage& page = *w.parametersPage();
        w.pages()->setCurrentWidget(&page);
        RecordTable& table = page.table(List(list));
        const int before = table.recordCount();
        page.insertInto(List(list));
        QCOMPARE(w.statusText(), u"A new record has been created."_s);
        // The inform answer is set up before post because the message appears during post.
        app.dialogs.expectInform();
        table.post();
        QCOMPARE(app.dialogs.lastText(), message);
        QCOMPARE(table.recordCount(), before);
        // A name is kept.
        page.insertInto(List(list));
        table.setText(field, u"Ölçü"_s);
        table.post();
        QCOMPARE(w.statusText(), u"Inputs have been posted."_s);
        QCOMPARE(table.recordCount(), before + 1);
    }

    // A city insert is refused in two cases, each with its own message: when there is no country,
    // and when the country exists but is not yet posted. In both cases the cities table never
    // enters editing.
    void refusedCityInsert() {
        ContactsApp app;
        TFrmContactManager& w = app.open();
        ParametersPage& page = *w.parametersPage();
        w.pages()->setCurrentWidget(&page);
        app.dialogs.expectInform();
        page.insertInto(List::Cities);
        QCOMPARE(app.dialogs.lastText(), u"You must add a country first."_s);
        QVERIFY(!page.table(List::Cities).isEditing());

        page.insertInto(List::Countries); // not posted
        app.dialogs.expectInform();
        page.insertInto(List::Cities);
        // Two messages in total means each refused attempt asked only once.
        QCOMPARE(app.dialogs.asked().size(), 2); // one message each time
        QCOMPARE(app.dialogs.lastText(), u"Post the country record first."_s);
        QVERIFY(!page.table(List::Cities).isEditing());
    }

    // For each of the two categories, the test picks it in the combo, runs categoryChosen, selects
    // the first entry in the contents list and adds it. Each category from addParameters has
    // exactly one interest, so both are added in order.
    void interestsPicker() {
        ContactsApp app;
        addParameters(app);
        app.addContacts({{{u"FirstName"_s, u"Ödön"_s}}});
        TFrmContactManager& w = app.open();
        OtherInfoPage& page = *w.findChild<OtherInfoPage*>();
        for (int category = 0; category < 2; ++category) {
            page.CategoriesCombo->setCurrentIndex(category);
            // categoryChosen is called directly, right after setting the index, rather than left
            // to a signal.
            page.categoryChosen(category);
            page.ContentsList->setCurrentIndex(page.ContentsList->model()->index(0, 0));
            QVERIFY(page.AddInterestButton->isEnabled());
            page.AddInterestButton->click();
        }
        // The stored memo ends each interest with CR LF, while the plain text edit shows LF.
        // Adding interests puts the contact into Edit state.
        QCOMPARE(w.contacts().text(u"Interests"_s), u"Chess\r\nSailing\r\n"_s);
        QCOMPARE(page.InterestsMemo->toPlainText(), u"Chess\nSailing\n"_s);
        QCOMPARE(w.contacts().state(), RecordTable::State::Edit);
    }
};

// QTEST_MAIN gives a full QApplication, which the window needs.
QTEST_MAIN(TestContactParameters)
#include "tst_contact_parameters.moc"

/*
 * Checks RecordTableModel, which shows the fields of a RecordTable as grid columns, and
 * FieldBinding, which links form controls to fields of the current record. Rows follow the table's
 * index, filter, unposted inserts and refreshes; an editable grid and a QTableView move the
 * table's cursor and the table moves the view's; bound controls start an insert or an edit when
 * typed into and show the stored values again after moving or cancelling.
 */
#include "widgets/field_binding.h"
#include "widgets/record_table_model.h"
#include "record_table_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

namespace {

// Reads each row of one column in the model's default display role.
QStringList column(const QAbstractItemModel& model, int col) {
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.data(model.index(row, col)).toString();
    return result;
}

// Each pair is a field name and the header shown; lower-case city still reads the City field, as
// the Oslo column shows.
const QList<RecordTableColumn> nameAndCity = {{QStringLiteral("Name"), QStringLiteral("Name")},
                                              {QStringLiteral("city"), QStringLiteral("City/State")}};

} // namespace

class TestRecordTableModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsFollowTheTable() {
        RecordTableFixture fx;
        auto t = fx.open();
        RecordTableFixture::add(*t, {QStringLiteral("Cid"), QStringLiteral("ann"), QStringLiteral("Bob")},
                                QStringLiteral("Oslo"));
        RecordTableModel model(*t, nameAndCity);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("City/State"));
        QCOMPARE(column(model, 0),
                 (QStringList{QStringLiteral("Cid"), QStringLiteral("ann"), QStringLiteral("Bob")}));
        QCOMPARE(column(model, 1), QStringList(3, QStringLiteral("Oslo")));
        // A model is read-only until setEditable(true).
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));

        // Changing the index reorders the existing model's rows; ann sorts before Bob because case
        // is ignored.
        t->setIndexName(QStringLiteral("ByName"));
        QCOMPARE(column(model, 0),
                 (QStringList{QStringLiteral("ann"), QStringLiteral("Bob"), QStringLiteral("Cid")}));
        t->setFilter(QStringLiteral("Name='BOB'"));
        t->setFilterCaseInsensitive(true);
        t->setFiltered(true);
        QCOMPARE(column(model, 0), QStringList{QStringLiteral("Bob")});
        t->setFiltered(false);

        // A new record shows as a row at the cursor until it is posted into its place.
        t->setRecordNumber(2);
        t->insert();
        t->setText(QStringLiteral("Name"), QStringLiteral("Abe"));
        QCOMPARE(column(model, 0), (QStringList{QStringLiteral("ann"), QStringLiteral("Abe"),
                                                QStringLiteral("Bob"), QStringLiteral("Cid")}));
        t->post();
        QCOMPARE(column(model, 0), (QStringList{QStringLiteral("Abe"), QStringLiteral("ann"),
                                                QStringLiteral("Bob"), QStringLiteral("Cid")}));
        QCOMPARE(t->recordNumber(), 1);
    }

    void rowsAcrossManyPages() {
        RecordTableFixture fx;
        auto t = fx.open();
        QStringList names;
        for (int i = 0; i < 260; ++i) // past two pages of rows
            names << QStringLiteral("n%1").arg(259 - i, 3, 10, QLatin1Char('0'));
        RecordTableFixture::add(*t, names);
        RecordTableModel model(*t, nameAndCity);
        QCOMPARE(column(model, 0), names);
        t->setIndexName(QStringLiteral("ByName"));
        std::reverse(names.begin(), names.end());
        QCOMPARE(column(model, 0), names);
        QCOMPARE(column(model, 1), QStringList(260, QString()));
        // Another handle's change shows once this one looks again.
        auto other = fx.open();
        other->setRecordNumber(150); // n110, the 111th by name
        other->edit();
        other->setText(QStringLiteral("City"), QStringLiteral("Bergen"));
        other->post();
        // The model still shows the old, empty city until this handle rereads.
        QCOMPARE(model.data(model.index(110, 1)).toString(), QString());
        t->refresh();
        // Row 110 under ByName is n110, the record the other handle edited.
        QCOMPARE(model.data(model.index(110, 1)).toString(), QStringLiteral("Bergen"));
        QCOMPARE(model.data(model.index(110, 0)).toString(), QStringLiteral("n110"));
    }

    void editableGridAndViewFollowEachOther() {
        RecordTableFixture fx;
        auto t = fx.open();
        RecordTableFixture::add(*t, {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")});
        RecordTableModel model(*t, nameAndCity);
        model.setEditable(true);
        QTableView view;
        model.attachView(&view);
        view.show();

        t->setRecordNumber(3);
        // Record numbers start at 1 and view rows at 0, so record 3 is row 2.
        QCOMPARE(view.currentIndex().row(), 2);
        view.setCurrentIndex(model.index(1, 0));
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Bob"));

        // Setting a cell puts the table into Edit on the row's record before the value goes in.
        QVERIFY(model.setData(model.index(1, 1), QStringLiteral("Rome")));
        QCOMPARE(t->state(), RecordTable::State::Edit);
        QCOMPARE(t->text(QStringLiteral("City")), QStringLiteral("Rome"));
        view.setCurrentIndex(model.index(0, 0)); // leaving the row posts it
        QCOMPARE(t->state(), RecordTable::State::Browse);
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Ann"));
        QCOMPARE(column(model, 1), (QStringList{QString(), QStringLiteral("Rome"), QString()}));
        auto other = fx.open();
        other->setRecordNumber(2);
        // A second handle reads Rome, so moving rows in the view posted the edit to the file.
        QCOMPARE(other->text(QStringLiteral("City")), QStringLiteral("Rome"));
    }

    void controlsEditTheCurrentRecord() {
        RecordTableFixture fx;
        auto t = fx.open();
        QWidget form;
        auto* name = new QLineEdit(&form);
        auto* active = new QCheckBox(&form);
        auto* city = new QComboBox(&form);
        city->setEditable(true);
        auto* code = new QComboBox(&form);
        code->addItems({QStringLiteral("A1"), QStringLiteral("B2")});
        auto* born = new QDateEdit(&form);
        auto* notes = new QPlainTextEdit(&form);
        FieldBinding binding(*t);
        binding.bind(name, QStringLiteral("Name"));
        binding.bind(active, QStringLiteral("Active"));
        binding.bind(city, QStringLiteral("City"));
        binding.bind(code, QStringLiteral("Code"));
        binding.bind(born, QStringLiteral("Born"));
        binding.bind(notes, QStringLiteral("Notes"));
        // The handler runs on every insert and sets the default Active value, which the checkbox
        // must show at once.
        connect(t.get(), &RecordTable::afterInsert, this,
                [&] { t->setBoolean(QStringLiteral("Active"), true); });
        form.show();

        // Typing into an empty table starts a new record; the defaults show at once.
        QTest::keyClicks(name, QStringLiteral("Ann"));
        QCOMPARE(t->state(), RecordTable::State::Insert);
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Ann"));
        QVERIFY(active->isChecked());
        QCOMPARE(name->text(), QStringLiteral("Ann"));
        QTest::keyClicks(city->lineEdit(), QStringLiteral("Oslo"));
        code->setCurrentIndex(1);
        // setCurrentIndex does not send activated, which Qt sends only for a user's choice, so the
        // test sends it itself.
        Q_EMIT code->activated(1);
        // The click turns Active from its default true to false, as the stored value later shows.
        QTest::mouseClick(active, Qt::LeftButton);
        notes->setPlainText(QStringLiteral("one\ntwo"));
        // With no date stored yet the date control shows blank text.
        QCOMPARE(born->text().trimmed(), QString());
        born->setDate(QDate(1980, 2, 19));
        t->post();
        QCOMPARE(t->text(QStringLiteral("City")), QStringLiteral("Oslo"));
        QCOMPARE(t->text(QStringLiteral("Code")), QStringLiteral("B2"));
        QCOMPARE(t->boolean(QStringLiteral("Active")), false);
        // The newline typed into the notes is stored as a carriage return and a newline.
        QCOMPARE(t->text(QStringLiteral("Notes")), QStringLiteral("one\r\ntwo"));
        // The date is stored as month, day and year separated by dots.
        QCOMPARE(t->text(QStringLiteral("Born")), QStringLiteral("02.19.1980"));

        // Moving shows the other record; cancelling shows the stored values again.
        t->insert();
        t->setText(QStringLiteral("Name"), QStringLiteral("Bob"));
        QCOMPARE(name->text(), QStringLiteral("Bob"));
        QCOMPARE(notes->toPlainText(), QString());
        // A new record without a date shows the control's minimum date.
        QCOMPARE(born->date(), born->minimumDate());
        t->post();
        t->first();
        QCOMPARE(name->text(), QStringLiteral("Ann"));
        QCOMPARE(city->currentText(), QStringLiteral("Oslo"));
        QCOMPARE(code->currentText(), QStringLiteral("B2"));
        QCOMPARE(notes->toPlainText(), QStringLiteral("one\ntwo"));
        QCOMPARE(born->date(), QDate(1980, 2, 19));
        QTest::keyClicks(name, QStringLiteral("ette"));
        // Typing into a bound control on a stored record starts an edit, and cancel then puts back
        // the stored Ann.
        QCOMPARE(t->state(), RecordTable::State::Edit);
        t->cancel();
        QCOMPARE(name->text(), QStringLiteral("Ann"));
    }
};

QTEST_MAIN(TestRecordTableModel)
#include "tst_record_table_model.moc"

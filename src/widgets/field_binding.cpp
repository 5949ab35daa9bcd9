/*
 * Keeps edit controls and the fields of a RecordTable's current record in step both ways. Each
 * bind overload connects the control's user-edit signal to write(), and registers through add() a
 * show closure that copies the field back into the control. The table's signals reach
 * tableChanged(), which reruns the closures of the changed field, or of every field on a state
 * change or an empty field name. Two flags break the echo loops: m_writing drops the table's own
 * change signals while write() sets a value, and m_showing stops controls that signal on
 * programmatic changes from writing back while they are being filled.
 */
#include "field_binding.h"

#include "core/record_table.h"
#include "text_limit_validator.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

namespace {
// The date edit's minimum date; a QDateEdit at its minimum shows its special value text, so this
// date is how an empty field is shown and how write() recognises one.
const QDate blankDate(1752, 9, 14);
}

FieldBinding::FieldBinding(RecordTable& table, QObject* parent)
    : QObject(parent)
    , m_table(table) {
    // dataChanged names one field; tableChanged() treats an empty name as every field.
    connect(&m_table, &RecordTable::dataChanged, this, &FieldBinding::tableChanged);
    // Any state change repaints every bound control through refresh().
    connect(&m_table, &RecordTable::stateChanged, this, &FieldBinding::refresh);
}

void FieldBinding::add(QObject* widget, int field, std::function<void()> show) {
    m_bindings.append({widget, field, std::move(show)});
    // Showing the value at once raises change signals such as dateChanged and textChanged; with
    // m_showing set, their handlers do not write the value back into the table.
    const QScopedValueRollback guard(m_showing, true);
    m_bindings.last().show();
}

void FieldBinding::bind(QLineEdit* edit, const QString& field) {
    const int index = m_table.fieldIndex(field);
    const FieldDef& def = m_table.schema().fields()[size_t(index)];
    // The validator caps typing at the field's size; a non-text field or one without a positive
    // size gets no cap from this binding.
    if (def.type == FieldType::Text && def.size > 0)
        edit->setValidator(new TextLimitValidator(def.size, edit));
    // textEdited fires only for user input, never for setText(), so this handler needs no
    // m_showing check.
    connect(edit, &QLineEdit::textEdited, this, [this, index](const QString& text) { write(index, text); });
    add(edit, index, [this, edit, index] {
        const QString text = m_table.isOpen() ? m_table.fieldText(index) : QString();
        // Setting the text only when it differs keeps the caret where it is.
        if (edit->text() != text)
            edit->setText(text);
    });
}

void FieldBinding::bind(QCheckBox* box, const QString& field) {
    const int index = m_table.fieldIndex(field);
    connect(box, &QCheckBox::clicked, this, [this, index](bool checked) { write(index, checked); });
    add(box, index,
        [this, box, index] { box->setChecked(m_table.isOpen() && m_table.value(index).toBool()); });
}

void FieldBinding::bind(QComboBox* box, const QString& field) {
    const int index = m_table.fieldIndex(field);
    const FieldDef& def = m_table.schema().fields()[size_t(index)];
    // Only an editable combo box gets the size cap and writes while typing; a fixed one writes
    // only when an item is activated.
    if (box->isEditable() && def.type == FieldType::Text && def.size > 0)
        box->setValidator(new TextLimitValidator(def.size, box));
    if (box->isEditable())
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
                [this, index](const QString& text) { write(index, text); });
    connect(box, &QComboBox::activated, this,
            [this, box, index](int item) { write(index, box->itemText(item)); });
    add(box, index, [this, box, index] {
        const QString text = m_table.isOpen() ? m_table.fieldText(index) : QString();
        if (box->isEditable()) {
            if (box->currentText() != text)
                box->setEditText(text);
        } else {
            // findText() gives -1 for a value not in the list, which leaves no item selected.
            box->setCurrentIndex(box->findText(text));
        }
    });
}

void FieldBinding::bind(QButtonGroup* group, const QString& field) {
    const int index = m_table.fieldIndex(field);
    // Captions are compared without the mnemonic ampersand, so a button "&Daily" stores and
    // matches "Daily".
    const auto caption = [](const QAbstractButton* button) { return button->text().remove(QLatin1Char('&')); };
    connect(group, &QButtonGroup::buttonClicked, this,
            [this, index, caption](QAbstractButton* button) { write(index, caption(button)); });
    add(group, index, [this, group, index, caption] {
        const QString text = m_table.isOpen() ? m_table.fieldText(index) : QString();
        // A value none of the buttons has leaves none checked.
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons())
            button->setChecked(caption(button) == text);
        // Exclusivity comes back only after every button is set, because an exclusive group does
        // not let its checked button be cleared.
        group->setExclusive(true);
    });
}

void FieldBinding::bind(QDateEdit* edit, const QString& field) {
    const int index = m_table.fieldIndex(field);
    edit->setMinimumDate(blankDate);
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDisplayFormat(QStringLiteral("MM.dd.yyyy"));
    connect(edit, &QDateEdit::dateChanged, this, [this, index](const QDate& date) {
        // dateChanged also fires for setDate() in the show closure, hence the m_showing check.
        if (!m_showing)
            write(index, date == blankDate ? QVariant() : QVariant(date));
    });
    add(edit, index, [this, edit, index] {
        const QDate date = m_table.isOpen() ? m_table.value(index).toDate() : QDate();
        // A null or invalid stored date shows as the blank marker.
        edit->setDate(date.isValid() ? date : blankDate);
    });
}

void FieldBinding::bind(QPlainTextEdit* edit, const QString& field) {
    const int index = m_table.fieldIndex(field);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, index] {
        // textChanged also fires for setPlainText(); the check keeps filling from writing back.
        if (!m_showing)
            write(index, edit->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    });
    add(edit, index, [this, edit, index] {
        const QString text =
            m_table.isOpen() ? m_table.fieldText(index).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                             : QString();
        if (edit->toPlainText() != text)
            edit->setPlainText(text);
    });
}

void FieldBinding::write(int field, const QVariant& value) {
    {
        // The control being typed into already shows its value; refreshing it would move the caret.
        const QScopedValueRollback guard(m_writing, true);
        // edit() runs before setValue() so the value lands on the record being edited.
        m_table.edit();
        m_table.setValue(field, value);
    }
    // Starting the edit may have set other fields (defaults of a new record).
    const QScopedValueRollback guard(m_showing, true);
    // Every other bound control is shown again; the one written is skipped because it already
    // shows what was typed.
    for (const Binding& binding : std::as_const(m_bindings)) {
        // A destroyed control leaves its QPointer null, so its binding is skipped.
        if (binding.widget && binding.field != field)
            binding.show();
    }
}

void FieldBinding::tableChanged(const QString& field) {
    // While write() sets a value, the table's own notification is ignored; write() refreshes the
    // other controls itself.
    if (m_writing)
        return;
    const QScopedValueRollback guard(m_showing, true);
    // An empty name gives -1, which makes every binding show again.
    const int changed = field.isEmpty() ? -1 : m_table.fieldIndex(field);
    for (const Binding& binding : std::as_const(m_bindings)) {
        if (binding.widget && (changed < 0 || binding.field == changed))
            binding.show();
    }
}

void FieldBinding::refresh() {
    tableChanged(QString());
}

// The meta-object code beside the class, so linking it pulls in no other class of this library.

/*
 * Builds the navigator's seven tool buttons from a definition table and turns each press into a
 * clicked signal carrying the button's index. updateButtons reads the attached table's position to
 * enable or disable them. navigate maps a button to the matching table move, and the widget itself
 * never moves the table.
 */
#include "contact_navigator.h"

#include "core/record_table.h"
#include "widgets/theme_icon.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace {
// One row per button: object name, tooltip, theme icon name and style pixmap, both handed to
// ThemeIcon::get, and a caption.
struct ButtonDef {
    const char* name;
    const char* hint;
    const char* themeIcon;
    QStyle::StandardPixmap icon;
    const char* text;
};
// Row order must match the Button enum, because a row's index is cast to Button both in the click
// lambda and in button().
const ButtonDef buttonDefs[] = {
    {"FirstButton", "Move to first record", "go-first", QStyle::SP_MediaSkipBackward, "|<"},
    {"Back10Button", "Move backward 10 records", "media-seek-backward", QStyle::SP_MediaSeekBackward, "<<"},
    {"PriorButton", "Move to prior record", "go-previous", QStyle::SP_ArrowLeft, "<"},
    {"NextButton", "Move to next record", "go-next", QStyle::SP_ArrowRight, ">"},
    {"Forward10Button", "Move forward 10 records", "media-seek-forward", QStyle::SP_MediaSeekForward, ">>"},
    {"LastButton", "Move to last record", "go-last", QStyle::SP_MediaSkipForward, ">|"},
    {"RefreshButton", "Refresh the contents of the dataset", "view-refresh", QStyle::SP_BrowserReload, "R"},
};
} // namespace

ContactNavigator::ContactNavigator(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Navigator"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < int(std::size(buttonDefs)); ++i) {
        const ButtonDef& def = buttonDefs[i];
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(def.name));
        button->setToolTip(QLatin1String(def.hint));
        button->setIcon(ThemeIcon::get(QLatin1String(def.themeIcon), def.icon));
        button->setText(QLatin1String(def.text));
        // While a button is held it keeps emitting clicked, so holding Next steps through the
        // records one at a time.
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(RepeatDelayMs);
        button->setAutoRepeatInterval(RepeatIntervalMs);
        // i is captured by value, so each lambda reports its own row; Button(i) relies on the
        // enum's default values 0 to 6.
        connect(button, &QToolButton::clicked, this, [this, i] { Q_EMIT clicked(Button(i)); });
        layout->addWidget(button);
        m_buttons << button;
    }
}

QToolButton* ContactNavigator::button(Button which) const {
    return m_buttons.at(int(which));
}

void ContactNavigator::updateButtons() {
    // With no table or a closed one, number and count are 0, so every button is disabled, Refresh
    // included.
    const bool open = m_table && m_table->isOpen();
    const int number = open ? m_table->recordNumber() : 0;
    const int count = open ? m_table->recordCount() : 0;
    // recordNumber is treated as 1-based: on record 1 of 5 First, Back10 and Prior are off and the
    // rest on; on record 5 of 5 it is the reverse.
    const bool canGoBack = number > 1;
    const bool canGoOn = number < count;
    for (const Button which : {Button::First, Button::Back10, Button::Prior})
        button(which)->setEnabled(canGoBack);
    for (const Button which : {Button::Next, Button::Forward10, Button::Last})
        button(which)->setEnabled(canGoOn);
    button(Button::Refresh)->setEnabled(open);
}

void navigate(RecordTable& table, ContactNavigator::Button which) {
    switch (which) {
    case ContactNavigator::Button::First:
        table.first();
        break;
    case ContactNavigator::Button::Back10:
        // Ten records in one step; what happens near either end is left to moveBy.
        table.moveBy(-10);
        break;
    case ContactNavigator::Button::Prior:
        table.prior();
        break;
    case ContactNavigator::Button::Next:
        table.next();
        break;
    case ContactNavigator::Button::Forward10:
        table.moveBy(10);
        break;
    case ContactNavigator::Button::Last:
        table.last();
        break;
    case ContactNavigator::Button::Refresh:
        table.refresh();
        break;
    }
}

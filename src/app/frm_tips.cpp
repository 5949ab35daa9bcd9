/*
 * Shows one tip at a time from the tips table: a bold heading and wrapped plain text in a white
 * panel, a counter, and Next Tip. It opens at the tip that Tips::next gives for the number stored
 * last, and Next steps on the same way. done() writes the shown tip number and the checkbox back
 * to the settings store in one transaction whenever the dialog closes. The next opening thus
 * continues after the tip last shown.
 */
#include "frm_tips.h"

#include "widgets/dialog_frame.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "tips_table.h"
#include "widgets/font_scale.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrmTips::TFrmTips(SettingsStore& store, QWidget* parent)
    : QDialog(parent)
    , m_store(store) {
    m_heading = new QLabel(this);
    m_heading->setObjectName(u"HeadingLabel"_s);
    QFont bold = m_heading->font();
    bold.setBold(true);
    // The heading is 1.3 times the inherited size, so a 9 pt font becomes 11.7 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_heading->setFont(bold);

    // The tip sits in a white panel.
    auto* panel = new QFrame(this);
    panel->setObjectName(u"TipPanel"_s);
    panel->setFrameShape(QFrame::StyledPanel);
    // Without auto-fill the white Window colour would not be painted behind the panel.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);
    m_text = new QLabel(panel);
    m_text->setObjectName(u"TipLabel"_s);
    // Plain text, so a tip is shown literally and never read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The 360 by 150 minimum is scaled by FontScale for this label.
    m_text->setMinimumSize(FontScale::scaled(QSize(360, 150), m_text));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(m_heading);
    panelLayout->addWidget(m_text, 1);

    m_counter = new QLabel(this);
    m_counter->setObjectName(u"CounterLabel"_s);
    QFont small = m_counter->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_counter->setFont(small);

    m_showAtStartup = new QCheckBox(u"Show Tips at Startup"_s, this);
    m_showAtStartup->setObjectName(u"ShowTipsCheckBox"_s);
    auto* next = new QPushButton(u"&Next Tip"_s, this);
    next->setObjectName(u"NextTipButton"_s);
    // Next is not auto-default and Close is the default, so Enter closes the dialog instead of
    // moving on to the next tip.
    next->setAutoDefault(false);
    auto* close = new QPushButton(u"&Close"_s, this);
    close->setObjectName(u"CloseButton"_s);
    close->setDefault(true);
    connect(next, &QPushButton::clicked, this, &TFrmTips::NextTipButtonClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(DialogFrame::picture(this, u"dialog-information"_s), 0, Qt::AlignTop);
    top->addWidget(panel, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_showAtStartup);
    bottom->addStretch(1);
    bottom->addWidget(m_counter);
    bottom->addWidget(next);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    DialogFrame::prepare(this, u"TFrmTips"_s, u"Quillory Tip of the Day"_s, HelpTopic);

    m_showAtStartup->setChecked(m_store.read(Settings::ShowTipsAtStartup));
    // It starts from the tip after the stored number, so the tip seen last time is not repeated.
    m_tip = Tips::next(m_store.read(Settings::TipNo));
    showTip();
}

void TFrmTips::showTip() {
    const Tip& tip = Tips::tip(m_tip);
    m_heading->setText(tip.heading);
    m_text->setText(tip.text);
    // For example, the third tip reads "Tip 3/" followed by TipCount.
    m_counter->setText(u"Tip "_s + QString::number(m_tip) + u"/"_s + QString::number(Tips::TipCount));
}

void TFrmTips::NextTipButtonClick() {
    m_tip = Tips::next(m_tip);
    showTip();
}

void TFrmTips::done(int result) {
    // Every way of closing (Close, Esc, the close box) ends here.
    m_store.transaction([this] {
        m_store.write(Settings::ShowTipsAtStartup, m_showAtStartup->isChecked());
        m_store.write(Settings::TipNo, m_tip);
    });
    QDialog::done(result);
}

#pragma once

#include <QProxyStyle>

// The desktop's style with the program's hint timing: a tool tip shows 40 ms after the
// pointer stops on a control (the default is most of a second).
class HintStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 40;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

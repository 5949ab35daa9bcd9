#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

// The Fusion style and the application font made `scale` times larger, for the life of the
// object: how a window looks on a desktop with a large font or at 2x scale. Widgets built
// meanwhile take the font; the style and font before are put back at the end.
class LargerFont {
public:
    explicit LargerFont(double scale);
    ~LargerFont();
    LargerFont(const LargerFont&) = delete;
    LargerFont& operator=(const LargerFont&) = delete;

private:
    QString m_styleBefore;
    QFont m_fontBefore;
};

// What a window shows of its texts: how many visible labels and buttons it has and those given
// less room than their text asks (each as "name 'text' WxH < hint").
struct TextFit {
    int checked = 0;
    QStringList cut;
};
TextFit textFit(const QWidget* window);

// The visible controls a user can move to that a screen reader has no name for (no text of
// their own, no label, no accessible name), each as "class name". Parts of a compound control
// (a spin box's or combo box's line edit) speak through it; labels and tab pages are names.
QStringList unnamedControls(const QWidget* window);

#pragma once

#include <QDialog>

class QFrame;
class QLabel;

// "Preview": a tool window with the picture at its natural size in a bevel. Clicking the
// picture or pressing Esc closes it; closing destroys it.
class TFrmViewPicture : public QDialog {
    Q_OBJECT
public:
    explicit TFrmViewPicture(QWidget* parent);

    void showPicture(const QImage& image, const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* m_bevel = nullptr;
    QLabel* m_image = nullptr;
};

#pragma once

#include <QObject>

class QLineEdit;

// Makes a typed lower-case letter a capital where a name's word starts. Pasted text and
// text set by the program are left as they are.
class CapitalsFilter : public QObject {
    Q_OBJECT
public:
    explicit CapitalsFilter(QObject* parent);
    void watch(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

#pragma once

#include "placement_storage.h"

#include <QDialog>
#include <QList>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class WizardTimeFields;
struct AppContext;

// The frame of the event wizards: a picture strip on the left, a stack of pages, and the
// buttons "&Back", "&Next", "&Cancel" and "&Finish" at the bottom. A subclass adds its
// pages and decides, page by page, what the buttons do and which are enabled.
//
// The first page is usually the welcome page with "&Don't show this welcome message again"; when
// that box is ticked the wizard opens on the second page. The box and any control handed
// to keepInLayout() keep their state in LayoutIni under the wizard's class name.
class WizardFrame : public QDialog {
    Q_OBJECT
public:
    WizardFrame(AppContext& context, const QString& className, int helpTopic, const QString& welcomeText,
                QWidget* parent);
    // A wizard whose first page is its own (added first with addPage()); it has no
    // "&Don't show this welcome message again" box and always opens on that page.
    WizardFrame(AppContext& context, const QString& className, int helpTopic, QWidget* parent);

    int currentPage() const;
    QWidget* page(int index) const;
    QPushButton* backButton() const { return m_back; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* finishButton() const { return m_finish; }
    // Null for a wizard with a first page of its own.
    QCheckBox* welcomeCheckBox() const { return m_welcomeBox; }

protected:
    AppContext& context() const { return m_context; }
    // Appends a page; returns its index.
    int addPage(QWidget* page);
    // Shows the page and applies its rules.
    void setPage(int index);
    // The rules of a page, applied whenever it is shown: enabled buttons and focus. The
    // welcome page's rules (Back off, Next on) are applied by the frame itself.
    virtual void applyPageRules(int index) = 0;
    // The buttons. Next and Back go one page on or back unless a subclass does otherwise;
    // Finish must write the wizard's result and then call accept().
    virtual void next();
    virtual void back();
    virtual void finish() = 0;

    // Remembers the checked state of a check box or radio button in LayoutIni.
    void keepInLayout(QAbstractButton* button);

    // A label that wraps its text, for a page's instructions.
    static QLabel* wrappedLabel(const QString& text, QWidget* parent);
    // A page of one group box of radio buttons, one per text, the first checked. The buttons
    // are appended to `radios`, each named by `radioName` of its index.
    static QWidget* radioGroupPage(const QString& pageName, const QString& title, const QString& groupName,
                                   const QStringList& texts, const std::function<QString(int)>& radioName,
                                   QList<QRadioButton*>& radios);
    // The index of the checked button; 0 when none is.
    static int checkedIndex(const QList<QRadioButton*>& radios);
    // The time typed in `fields` as Next checks it: a blank digit beeps, a time out of range is
    // told; either way the time field gets the focus back. True when the time is valid.
    bool acceptTime(WizardTimeFields& fields);

    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildFrame(int helpTopic);

    AppContext& m_context;
    QStackedWidget* m_pages = nullptr;
    QCheckBox* m_welcomeBox = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_finish = nullptr;
    PlacementStorage m_kept;
    bool m_opened = false;
};

#pragma once

#include "contact_manager_tables.h"
#include "widgets/child_window.h"

#include <QTimer>
#include <functional>
#include <type_traits>

class AdvancedSearchPage;
class CapitalsFilter;
class ContactExchange;
class ContactInfoPage;
class ContactNavigator;
class FieldBinding;
class GeneralPage;
class OtherInfoPage;
class ParametersPage;
class QAction;
class QLabel;
class QPlainTextEdit;
class QTabWidget;

// The Contact Manager: browse, add, edit and delete contacts, search and filter them, and
// keep the parameter lists. One page class per page; this class holds the tables, the
// record actions, the status texts, the polls and the opening and closing.
class TFrmContactManager : public ChildWindow {
    Q_OBJECT
public:
    static QString className() { return QStringLiteral("TFrmContactManager"); }
    static constexpr int HelpTopic = 8;
    static constexpr int DetailsPollMs = 500;

    explicit TFrmContactManager(AppContext& context);
    ~TFrmContactManager() override;

    // Opens the tables, shows the record the main window holds and loads the filter list. A
    // table that cannot be opened raises: the host reports it and no window opens.
    QString load() override;

    AppContext& appContext() const { return context(); }
    ContactManagerTables& tables() { return m_tables; }
    RecordTable& contacts() const { return *m_tables.contacts; }
    FieldBinding& binding() const { return *m_binding; }
    CapitalsFilter& capitals() const { return *m_capitals; }
    QTabWidget* pages() const { return m_pages; }
    GeneralPage* generalPage() const { return m_general; }
    AdvancedSearchPage* searchPage() const { return m_search; }
    ParametersPage* parametersPage() const { return m_parameters; }
    ContactExchange* exchange() const { return m_exchange; }

    // Runs a handler; a failure goes to the application's error handler instead of out of
    // the slot.
    void guarded(const std::function<void()>& handler);
    // Connects a signal to a handler run through guarded(); the handler takes the signal's
    // arguments or none.
    template <typename Sender, typename Signal, typename Handler>
    void connectGuarded(Sender* sender, Signal signal, Handler handler) {
        connect(sender, signal, this, [this, handler](const auto&... args) {
            guarded([&] {
                if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
                    handler(args...);
                else
                    handler();
            });
        });
    }

    // The "Active Record" page; with the page rules it drops any filter, without (the
    // details poll) a filter in force stays.
    void showActiveRecord(bool applyPageRules);

    // Reads "Details Task" and shows that record; run every 500 ms.
    void DetailsTimerTimer();
    QTimer DetailsTimer;

    QAction* InsertAction = nullptr;
    QAction* DeleteAction = nullptr;
    QAction* EditAction = nullptr;
    QAction* PostAction = nullptr;
    QAction* CancelAction = nullptr;

    bool canClose() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildButtonBar();
    void buildActions();
    void connectTableEvents();
    void recordDisplay();
    void updateActions();
    void deleteClick();
    void pageChanged();
    bool saveOnClose();

    ContactManagerTables m_tables;
    FieldBinding* m_binding = nullptr;
    CapitalsFilter* m_capitals = nullptr;
    ContactNavigator* m_navigator = nullptr;
    QTabWidget* m_pages = nullptr;
    QTabWidget* m_activeRecordPages = nullptr;
    GeneralPage* m_general = nullptr;
    ContactInfoPage* m_contactInfo = nullptr;
    OtherInfoPage* m_otherInfo = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    AdvancedSearchPage* m_search = nullptr;
    ParametersPage* m_parameters = nullptr;
    ContactExchange* m_exchange = nullptr;
    QLabel* m_recordPanel = nullptr;
    RecordTable::Bookmark m_bookmark;
    bool m_loaded = false;
    bool m_shownOnce = false;
};

#pragma once

#include "contact_filter_list.h"

#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class RecordTableModel;
class TFrmContactManager;

// "Advanced Search": search by any of fifteen fields, the one-field filter, the result grid
// and the advanced filter list kept in the settings store.
class AdvancedSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedSearchPage(TFrmContactManager& window);
    ~AdvancedSearchPage() override;
    void attach();
    void loadFilterList();

    QComboBox* SearchFieldCombo = nullptr;
    QLineEdit* RecordNoSearchEdit = nullptr;
    QLineEdit* IncrementalSearchEdit = nullptr;
    QComboBox* FilterFieldCombo = nullptr;
    QLineEdit* FilterDataEdit = nullptr;
    QTableView* ResultGrid = nullptr;
    QPushButton* SeeDetailsButton = nullptr;
    QComboBox* AdvancedFieldsCombo = nullptr;
    QLineEdit* AdvancedDataEdit = nullptr;
    QTableWidget* FilterList = nullptr;
    QAction* AddFilterAction = nullptr;
    QAction* RemoveFilterAction = nullptr;
    QAction* ActivateFilterAction = nullptr;

    const ContactFilterList& filterList() const { return *m_filters; }

    void searchFieldChanged(const QString& name);
    void recordNoSearch(const QString& text);
    void incrementalSearch(const QString& text);
    void filterDataChanged(const QString& text);
    void addFilterClick();
    void removeFilterClick();
    void activateFilterClick();

    // The page rules: coming to this page, and leaving it for "Active Record".
    void enter();
    void leaveForActiveRecord();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFilterActions();
    void setActivateCaption(bool activate);

    TFrmContactManager& m_window;
    std::unique_ptr<ContactFilterList> m_filters;
    RecordTableModel* m_resultModel = nullptr;
    QString m_incrementalField = QStringLiteral("SurName");
};

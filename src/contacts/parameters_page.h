#pragma once

#include <QWidget>

class QAction;
class QTableView;
class RecordTable;
class TFrmContactManager;

// "Parameters": the five parameter lists in editable grids (countries with their cities,
// blood types, categories with their interests), insert and delete with their protections,
// and the rule that no row keeps an empty name.
class ParametersPage : public QWidget {
    Q_OBJECT
public:
    enum class List { Countries, Cities, BloodTypes, Categories, Interests };

    explicit ParametersPage(TFrmContactManager& window);
    void attach();

    QTableView* grid(List list) const;
    RecordTable& table(List list) const;
    QAction* InsertParameterAction = nullptr;
    QAction* DeleteParameterAction = nullptr;

    // Both act on the list whose grid has the focus.
    void insertClick();
    void deleteClick();
    void insertInto(List list);
    void deleteFrom(List list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Grid;
    void connectEvents(List list);
    // A new or edited detail row while its master row is not posted, or without a master.
    bool refusedDetail(List list, bool inserting);
    void deleteWithDetails(List master, List detail, const QString& question);
    List focusedList() const;

    TFrmContactManager& m_window;
    QList<QTableView*> m_grids;
};

#pragma once

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class RecordTableModel;
class TFrmContactManager;

// "Other Information": the birth date with the age and zodiac sign, the blood type, and
// the interests picked from the categories' lists.
class OtherInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit OtherInfoPage(TFrmContactManager& window);
    void attach();

    QDateEdit* BirthDateEdit = nullptr;
    QLineEdit* AgeEdit = nullptr;
    QLabel* ZodiacImage = nullptr;
    QComboBox* BloodTypeCombo = nullptr;
    QComboBox* CategoriesCombo = nullptr;
    QListView* ContentsList = nullptr;
    QPushButton* AddInterestButton = nullptr;
    QPlainTextEdit* InterestsMemo = nullptr;

    // The age and zodiac sign for the birth date text as the box shows it.
    void birthDateChanged(const QString& birthText);
    void showZodiacCell(int cell);
    void addInterestClick();
    void categoryChosen(int row);
    void updateAddButton();

private:
    TFrmContactManager& m_window;
    RecordTableModel* m_interestsModel = nullptr;
};

#pragma once

#include <QWidget>

class ContactPicture;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;
class RecordTableModel;
class TFrmContactManager;

// "General Information": record number, gender, category, names, the quick search, the
// city and country choice lists and the picture.
class GeneralPage : public QWidget {
    Q_OBJECT
public:
    explicit GeneralPage(TFrmContactManager& window);
    // After the tables are open.
    void attach();

    QLineEdit* RecordNoEdit = nullptr;
    QButtonGroup* GenderGroup = nullptr;
    QButtonGroup* CategoryGroup = nullptr;
    QLineEdit* SurNameEdit = nullptr;
    QLineEdit* FirstNameEdit = nullptr;
    QLineEdit* MiddleNameEdit = nullptr;
    QLineEdit* NickNameEdit = nullptr;
    QRadioButton* ByNameRadio = nullptr;
    QRadioButton* BySurnameRadio = nullptr;
    QLineEdit* QuickSearchEdit = nullptr;
    QComboBox* CityCombo = nullptr;
    QComboBox* CountryCombo = nullptr;
    ContactPicture* picture() const { return m_picture; }

    // Moves to the first contact whose first name or surname is not less than text.
    void quickSearch(const QString& text);
    // A city picked from the list: the contact takes its country.
    void cityPicked(int row);

private:
    QWidget* radioGroup(const QString& title, const QString& name, const QStringList& captions,
                        QButtonGroup*& group);
    QLineEdit* nameEdit(const QString& name);

    TFrmContactManager& m_window;
    ContactPicture* m_picture = nullptr;
    RecordTableModel* m_cityModel = nullptr;
    RecordTableModel* m_countryModel = nullptr;
};

#pragma once

#include <QDialog>

class ContactPicker;
class PlacementStorage;
class QLabel;
class QPushButton;
struct AppContext;

// "Get e-mail address from database...": the E-mail Client's way to take a recipient from the
// contacts. A pick writes "Email Pick" = true and "Picked Email Address" and closes; closing
// otherwise writes nothing. The search choice and text are kept in the layout file.
class TFrmEmailPopup : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 10;

    // Raises AppError when the contact table cannot be opened.
    TFrmEmailPopup(AppContext& context, QWidget* parent);
    ~TFrmEmailPopup() override;

    // Runs the dialog modally, with the notification-area icon off while it is open; a
    // contact table that cannot be opened is reported and nothing is picked.
    static void pick(AppContext& context, QWidget* parent);

    void PickButtonClick();
    void Pick2ButtonClick();

    // The name line: first, middle and surname when all three are there, otherwise first
    // name and surname, or "No name available".
    static QString nameLine(const QString& firstName, const QString& middleName, const QString& surName);

protected:
    void done(int result) override;

private:
    void currentChanged();
    void pickAddress(const QString& field);

    AppContext& m_context;
    ContactPicker* m_picker = nullptr;
    PlacementStorage* m_placement = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_primary = nullptr;
    QLabel* m_secondary = nullptr;
    QPushButton* m_pickPrimary = nullptr;
    QPushButton* m_pickSecondary = nullptr;
};

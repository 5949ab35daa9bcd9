#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;
class QUrl;
class TFrmContactManager;

// "Contact Information": phone and fax numbers with their dial buttons, the e-mail
// addresses and home page with their buttons, the ICQ number and the street address.
class ContactInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit ContactInfoPage(TFrmContactManager& window);
    void attach();

    QLineEdit* MobilePhoneEdit = nullptr;
    QLineEdit* HomePhoneEdit = nullptr;
    QLineEdit* WorkPhoneEdit = nullptr;
    QLineEdit* FaxEdit = nullptr;
    QLineEdit* EmailAddress1Edit = nullptr;
    QLineEdit* EmailAddress2Edit = nullptr;
    QLineEdit* HomePageURLEdit = nullptr;
    QLineEdit* ICQUinEdit = nullptr;
    QLineEdit* HomeStreetAddressEdit = nullptr;

    void dial(const QString& number);
    void sendEmail(const QString& address);
    void visitHomePage(const QString& address);

private:
    void openAddress(const QUrl& address);
    QLineEdit* edit(const QString& name);
    // A button beside edit, enabled only while edit holds text.
    QToolButton* actionButton(QLineEdit* edit, const QString& name, const QString& hint,
                              void (ContactInfoPage::*handler)(const QString&));

    TFrmContactManager& m_window;
};

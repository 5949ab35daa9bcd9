#pragma once

#include "child_window_fixture.h"
#include "contacts/contact_tables.h"
#include "contacts/frm_contact_manager.h"
#include "core/settings_names.h"

#include <QMap>
#include <QPointer>
#include <QTest>
#include <exception>

using ContactFields = QMap<QString, QString>;

// Everything the Contact Manager needs: the child-window fixture with the data folder, the
// clock at noon on a day in June.
struct ContactsApp : ChildWindowFixture {
    QPointer<TFrmContactManager> window;

    ContactsApp() {
        clock.set(QDateTime(QDate(2001, 6, 15), QTime(12, 0)));
        ContactTables::ensureDataFolder(home.folders());
        // As the program's start leaves it for the details poll.
        settings->write(Settings::DetailsTask, 0);
    }
    ~ContactsApp() { delete window; }

    QString dataDir() const { return home.folders().dataDir(); }

    // Appends contacts, each a set of field texts, in the order given.
    void addContacts(const QList<ContactFields>& contacts) const {
        auto table = ContactTables::openContacts(dataDir());
        for (const ContactFields& fields : contacts) {
            table->insert();
            for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                table->setText(it.key(), it.value());
            table->post();
        }
    }

    // The Contact Manager as the main window's command opens it.
    TFrmContactManager& open() {
        window = new TFrmContactManager(context);
        try {
            window->load();
        } catch (const std::exception& error) {
            qFatal("The Contact Manager did not open: %s", error.what());
        }
        window->show();
        return *window;
    }

    // Closes the window as the user does and waits for it to be gone.
    void close() {
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    template <typename T>
    T* find(const QString& name) const {
        T* child = window->findChild<T*>(name);
        if (!child)
            qFatal("No control %s", qPrintable(name));
        return child;
    }
};

// Types text as a keyboard would, one character (code point) per key press; QTest::keyClicks
// only types Latin-1.
inline void typeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

// Four contacts with names in several scripts.
inline QList<ContactFields> multilingualContacts() {
    using namespace Qt::StringLiterals;
    return {
        {{u"FirstName"_s, u"Çağrı"_s}, {u"SurName"_s, u"Yılmaz"_s}, {u"City"_s, u"İzmir"_s}, {u"Gender"_s, u"Male"_s}},
        {{u"FirstName"_s, u"Ödön"_s}, {u"SurName"_s, u"Kovács"_s}, {u"City"_s, u"Budapest"_s}, {u"Gender"_s, u"Male"_s}},
        {{u"FirstName"_s, u"Ἀθηνᾶ"_s}, {u"SurName"_s, u"Παππᾶ"_s}, {u"City"_s, u"Ἀθῆναι"_s}, {u"Gender"_s, u"Female"_s}},
        {{u"FirstName"_s, u"Siobhán"_s}, {u"SurName"_s, u"O'Brien"_s}, {u"City"_s, u"izmir"_s}, {u"Gender"_s, u"Female"_s}},
    };
}

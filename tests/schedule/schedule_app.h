#pragma once

#include "child_window_fixture.h"
#include "contacts/contact_tables.h"
#include "core/record_table.h"
#include "modal_driver.h"
#include "schedule_fixture.h"
#include "wave_file.h"

#include <QDir>
#include <QFile>

// Everything a Schedule window needs: the child-window fixture with an empty schedule, an
// empty contact table and the four kinds' sounds.
struct ScheduleApp : WithScheduleRecords<ChildWindowFixture> {
    ScheduleApp() {
        QDir().mkpath(home.folders().soundsDir());
        config.reminderSound = home.folders().soundPath(QStringLiteral("Reminder.wav"));
        config.appointmentSound = home.folders().soundPath(QStringLiteral("Appointment.wav"));
        config.callSound = home.folders().soundPath(QStringLiteral("Call.wav"));
        config.businessSound = home.folders().soundPath(QStringLiteral("Business.wav"));
        for (const QString& file :
             {config.reminderSound, config.appointmentSound, config.callSound, config.businessSound})
            WaveFile::writeSilent(file);
        config.confirmScheduleEventDeletion = true;
        ContactTables::ensureDataFolder(home.folders());
    }

    void addContact(const QString& firstName, const QString& surName,
                    const QString& category = QStringLiteral("Friends")) {
        auto contacts = ContactTables::openContacts(home.folders().dataDir());
        contacts->insert();
        contacts->setText(QStringLiteral("FirstName"), firstName);
        contacts->setText(QStringLiteral("SurName"), surName);
        contacts->setText(QStringLiteral("Category"), category);
        contacts->post();
    }
};

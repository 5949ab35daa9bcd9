/*
 * Test support for schedule window tests. writeWave writes a small silent WAVE file. ScheduleApp
 * extends ScheduleFixture with a layout file, configuration, manual clock, scripted dialogs,
 * shell, sound player, recorded actions and second tick, all joined into one AppContext. Its
 * constructor writes a sound file for each of the four event kinds and prepares the contacts data
 * folder, and addContact then adds contact rows.
 */
#pragma once

#include "contacts/contact_tables.h"
#include "manual_clock.h"
#include "modal_driver.h"
#include "recording_actions.h"
#include "core/app_context.h"
#include "core/configuration.h"
#include "core/layout_ini.h"
#include "core/record_table.h"
#include "core/second_tick.h"
#include "core/shell.h"
#include "core/sound_player.h"
#include "schedule_fixture.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <functional>

// A short, silent but valid RIFF/WAVE file (PCM, 8 kHz, mono, 8 bit).
inline void writeWave(const QString& path) {
    // 800 samples of 0x80, the midpoint of unsigned 8-bit PCM, make silence. At 8000 samples a
    // second this lasts 0.1 s.
    QByteArray data(800, char(0x80));
    QByteArray wave;
    // WAVE header fields are little-endian, so each number is converted before it is appended.
    auto u32 = [&wave](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wave.append(b, 4);
    };
    auto u16 = [&wave](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wave.append(b, 2);
    };
    wave.append("RIFF");
    // The RIFF size excludes its own 8-byte header. It is 4 ("WAVE") + 24 (fmt chunk) + 8 (data
    // header) = 36, plus the data, which gives 836 here.
    u32(36 + quint32(data.size()));
    wave.append("WAVEfmt ");
    // fmt chunk: length 16, format 1 (PCM), 1 channel, 8000 Hz, byte rate 8000 (8000 × 1 channel ×
    // 1 byte), block align 1, 8 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    wave.append("data");
    u32(quint32(data.size()));
    wave.append(data);
    QFile file(path);
    // If the file cannot be opened, nothing is written and no error is reported.
    if (file.open(QIODevice::WriteOnly))
        file.write(wave);
}

// Everything a Schedule window needs, real except the clock, the dialogs and the main window:
// a fresh home with the settings store, the layout file, an empty contact table and the four
// kinds' sounds.
struct ScheduleApp : ScheduleFixture {
    // Members are built in declaration order. context comes last, so every object it refers to
    // already exists, and layout can use home from the base class.
    LayoutIni layout{home.folders().layoutIniPath()};
    Configuration config;
    ManualClock clock;
    ScriptedDialogs dialogs;
    DesktopShell shell;
    SoundPlayer sounds;
    RecordingActions actions;
    SecondTick tick;
    AppContext context{*settings, layout, config,         clock,   dialogs,
                       shell,     sounds, home.folders(), actions, tick};

    ScheduleApp() {
        // The sounds folder must exist before writeWave puts the four files in it.
        QDir().mkpath(home.folders().soundsDir());
        config.reminderSound = home.folders().soundPath(QStringLiteral("Reminder.wav"));
        config.appointmentSound = home.folders().soundPath(QStringLiteral("Appointment.wav"));
        config.callSound = home.folders().soundPath(QStringLiteral("Call.wav"));
        config.businessSound = home.folders().soundPath(QStringLiteral("Business.wav"));
        for (const QString& file :
             {config.reminderSound, config.appointmentSound, config.callSound, config.businessSound})
            writeWave(file);
        config.confirmScheduleEventDeletion = true;
        ContactTables::ensureDataFolder(home.folders());
    }

    void addContact(const QString& firstName, const QString& surName,
                    const QString& category = QStringLiteral("Friends")) {
        // Each call opens the contacts table again, adds one row and posts it, so calls add up.
        // The category defaults to Friends.
        auto contacts = ContactTables::openContacts(home.folders().dataDir());
        contacts->insert();
        contacts->setText(QStringLiteral("FirstName"), firstName);
        contacts->setText(QStringLiteral("SurName"), surName);
        contacts->setText(QStringLiteral("Category"), category);
        contacts->post();
    }
};

/*
 * Sets up the diary's password prompt: each entry is checked by a PasswordStore over the diary
 * password setting, the window opens centred on the primary screen, and every call to done records
 * the outcome in the settings.
 */
#include "frm_diary_password.h"

#include "core/app_context.h"
#include "core/password_store.h"
#include "core/settings_names.h"
#include "core/settings_store.h"

#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;

TFrmDiaryPassword::TFrmDiaryPassword(AppContext& context, QWidget* parent)
    : PasswordPrompt(
          [&store = context.store](const QString& entry) {
              return PasswordStore(store, Settings::DiaryPassword).verify(entry);
          },
          context.dialogs, {u"TFrmDiaryPassword"_s, u"Diary - Enter Password"_s, u"Diary"_s, HelpTopic, 32},
          parent)
    , m_context(context) {
    // Centred on the desktop rather than on the window that asked.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The window is sized first, so rect() already has its final size when it is centred.
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TFrmDiaryPassword::done(int result) {
    m_context.store.write(Settings::DiaryTermination, !isAccepted());
    PasswordPrompt::done(result);
}

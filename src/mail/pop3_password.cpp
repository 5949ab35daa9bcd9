#include "pop3_password.h"

#include "core/settings_names.h"
#include "core/settings_store.h"

QString Pop3Password::read() const {
    return m_store.read(Settings::Pop3Password);
}

void Pop3Password::write(const QString& password) {
    m_store.write(Settings::Pop3Password, password);
}

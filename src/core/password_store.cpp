/*
 * Keeps a password as a libsodium crypto_pwhash_str hash string in one settings value: set()
 * hashes and writes, verify() reads and checks, and an empty stored value stands for no password.
 * The password's UTF-8 copy lives in SecretBytes, which zeroes it on destruction.
 */
#include "password_store.h"

#include "app_error.h"
#include "settings_store.h"

#include <sodium.h>

namespace {

// The password's bytes, wiped when they are no longer needed.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text)
        : m_bytes(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

// sodium_init() may be called more than once and fails only with a negative result, so each
// hashing call runs it first.
void initSodium() {
    if (sodium_init() < 0)
        throw AppError(QStringLiteral("The password functions could not be started."));
}

} // namespace

PasswordStore::PasswordStore(SettingsStore& store, StringValue value)
    : m_store(store)
    , m_value(std::move(value)) {}

void PasswordStore::set(const QString& password) {
    if (password.isEmpty()) {
        clear();
        return;
    }
    initSodium();
    const SecretBytes secret(password);
    // crypto_pwhash_str writes a NUL-terminated ASCII string that fits in crypto_pwhash_STRBYTES,
    // so fromLatin1 reads it up to the NUL.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw AppError(QStringLiteral("Failed to set data for '%1'").arg(m_value.name));
    m_store.write(m_value, QString::fromLatin1(hash));
}

bool PasswordStore::verify(const QString& password) const {
    const QByteArray hash = m_store.read(m_value).toLatin1();
    // With no stored hash only empty input matches, and libsodium is not used.
    if (hash.isEmpty())
        return password.isEmpty();
    initSodium();
    const SecretBytes secret(password);
    return crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) == 0;
}

bool PasswordStore::isSet() const {
    return !m_store.read(m_value).isEmpty();
}

void PasswordStore::clear() {
    m_store.write(m_value, QString());
}

#include "settings_store.h"

#include "app_error.h"
#include "date_text.h"
#include "settings_database.h"

#include <QHash>
#include <QLoggingCategory>
#include <QtEndian>
#include <array>
#include <bit>
#include <optional>

Q_LOGGING_CATEGORY(lcSettings, "quillory.settings")

namespace {

QString folded(const QString& name) {
    return name.toCaseFolded();
}

[[noreturn]] void failGet(const QString& name) {
    throw AppError(QStringLiteral("Failed to get data for '%1'").arg(name));
}

[[noreturn]] void failType(const QString& name) {
    throw AppError(QStringLiteral("Invalid data type for '%1'").arg(name));
}

[[noreturn]] void failSet(const QString& name) {
    throw AppError(QStringLiteral("Failed to set data for '%1'").arg(name));
}

// The size the registry reports for the data: text with its terminator in UTF-16.
qsizetype storedSize(const StoredData& data) {
    if (const auto* text = std::get_if<QString>(&data))
        return (text->size() + 1) * qsizetype(sizeof(char16_t));
    if (std::holds_alternative<qint32>(data))
        return qsizetype(sizeof(qint32));
    return std::get<QByteArray>(data).size();
}

// Data of another type than asked: too long for the reader's buffer is a failed read,
// otherwise a wrong type.
[[noreturn]] void failMismatch(const QString& name, const StoredData& data, qsizetype wantedSize) {
    if (storedSize(data) > wantedSize)
        failGet(name);
    failType(name);
}

QByteArray dateBytes(const QDate& date) {
    const quint64 bits = qToLittleEndian(std::bit_cast<quint64>(DateText::dayNumber(date)));
    return QByteArray(reinterpret_cast<const char*>(&bits), sizeof bits);
}

std::optional<QDate> dateFromBytes(const QByteArray& bytes) {
    return DateText::fromDayNumber(std::bit_cast<double>(qFromLittleEndian<quint64>(bytes.constData())));
}

} // namespace

struct SettingsStore::Impl {
    struct Entry {
        QString name;
        StoredData data;
    };
    using Values = QHash<QString, Entry>; // by folded name
    using Cache = std::array<Values, 3>;  // by key

    explicit Impl(const QString& path)
        : db(path) {
        for (StoredValue& row : db.takeRows())
            cache[size_t(row.key)].insert(row.folded, {std::move(row.name), std::move(row.data)});
    }

    Values& values(SettingsKey key) { return cache[size_t(key)]; }

    const Entry* find(SettingsKey key, const QString& name) const {
        const Values& table = cache[size_t(key)];
        const auto it = table.constFind(folded(name));
        return it == table.constEnd() ? nullptr : &*it;
    }

    // Sets or (with nullopt) drops the cached value, noting its old state while a
    // transaction is open so that a rollback can put it back.
    void setEntry(SettingsKey key, const QString& k, std::optional<Entry> entry) {
        Values& table = values(key);
        if (!levels.empty()) {
            const auto it = table.constFind(k);
            undo.push_back({key, k, it == table.constEnd() ? std::nullopt : std::optional<Entry>(*it)});
        }
        if (entry)
            table.insert(k, std::move(*entry));
        else
            table.remove(k);
    }

    void undoTo(size_t mark) {
        for (; undo.size() > mark; undo.pop_back()) {
            Undo& step = undo.back();
            if (step.previous)
                values(step.key).insert(step.folded, std::move(*step.previous));
            else
                values(step.key).remove(step.folded);
        }
    }

    void put(SettingsKey key, const QString& name, StoredData data) {
        const QString k = folded(name);
        const Entry* existing = find(key, name);
        if (existing && existing->data == data)
            return;
        const QString storedName = existing ? existing->name : name;
        if (!db.put(key, k, storedName, data)) {
            qCWarning(lcSettings) << "writing a setting failed:" << db.lastError();
            failSet(name);
        }
        lastWritten = name;
        setEntry(key, k, Entry{storedName, std::move(data)});
    }

    qint32 readInteger(SettingsKey key, const QString& name) const {
        const Entry* entry = find(key, name);
        if (!entry)
            failGet(name);
        if (const auto* number = std::get_if<qint32>(&entry->data))
            return *number;
        failMismatch(name, entry->data, sizeof(qint32));
    }

    struct Undo {
        SettingsKey key;
        QString folded;
        std::optional<Entry> previous;
    };

    SettingsDatabase db;
    Cache cache;
    std::vector<Undo> undo;
    std::vector<size_t> levels; // the undo log's length when each open transaction began
    bool deferredSync = false;
    QString lastWritten;
};

SettingsStore::SettingsStore(const QString& databasePath)
    : d(std::make_unique<Impl>(databasePath))
    , m_recoveredFrom(d->db.recoveredFrom()) {
    if (!m_recoveredFrom.isEmpty())
        qCWarning(lcSettings) << "the settings database was damaged; kept aside as" << m_recoveredFrom;
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::read(const StringValue& value) const {
    const Impl::Entry* entry = d->find(value.key, value.name);
    if (!entry)
        return {};
    if (const auto* text = std::get_if<QString>(&entry->data))
        return *text;
    failType(value.name);
}

bool SettingsStore::read(const BoolValue& value) const {
    return d->readInteger(value.key, value.name) != 0;
}

int SettingsStore::read(const IntValue& value) const {
    return d->readInteger(value.key, value.name);
}

QDate SettingsStore::read(const DateValue& value) const {
    constexpr qsizetype dateSize = sizeof(double);
    const Impl::Entry* entry = d->find(value.key, value.name);
    if (!entry)
        failGet(value.name);
    const auto* bytes = std::get_if<QByteArray>(&entry->data);
    if (!bytes || bytes->size() != dateSize)
        failMismatch(value.name, entry->data, dateSize);
    const std::optional<QDate> date = dateFromBytes(*bytes);
    if (!date)
        failType(value.name);
    return *date;
}

void SettingsStore::write(const StringValue& value, const QString& data) {
    d->put(value.key, value.name, data);
}

void SettingsStore::write(const BoolValue& value, bool data) {
    d->put(value.key, value.name, qint32(data ? 1 : 0));
}

void SettingsStore::write(const IntValue& value, int data) {
    d->put(value.key, value.name, qint32(data));
}

void SettingsStore::write(const DateValue& value, const QDate& data) {
    if (!data.isValid())
        failSet(value.name);
    d->put(value.key, value.name, dateBytes(data));
}

bool SettingsStore::exists(SettingsKey key, const QString& name) const {
    return d->find(key, name) != nullptr;
}

void SettingsStore::remove(SettingsKey key, const QString& name) {
    const QString k = folded(name);
    Impl::Values& table = d->values(key);
    if (!table.contains(k))
        return;
    if (!d->db.remove(key, k)) {
        qCWarning(lcSettings) << "deleting a setting failed:" << d->db.lastError();
        failSet(name);
    }
    d->lastWritten = name;
    d->setEntry(key, k, std::nullopt);
}

void SettingsStore::rename(SettingsKey key, const QString& oldName, const QString& newName) {
    const QString oldKey = folded(oldName);
    const QString newKey = folded(newName);
    Impl::Values& table = d->values(key);
    const auto it = table.find(oldKey);
    if (it == table.end() || table.contains(newKey))
        return;
    if (!d->db.rename(key, oldKey, newKey, newName)) {
        qCWarning(lcSettings) << "renaming a setting failed:" << d->db.lastError();
        failSet(newName);
    }
    d->lastWritten = newName;
    Impl::Entry moved{newName, it->data};
    d->setEntry(key, oldKey, std::nullopt);
    d->setEntry(key, newKey, std::move(moved));
}

void SettingsStore::deleteFamilyRecord(const Family& family, int number) {
    // The return type is spelled out: with QT_USE_QSTRINGBUILDER a deduced one would be a
    // builder that refers to the number's text after the lambda has returned.
    const auto fieldName = [](const QString& prefix, int n) -> QString {
        return prefix + QString::number(n);
    };
    transaction([&] {
        const int count = read(family.count);
        const int last = family.firstNumber + count - 1;
        if (number < family.firstNumber || number > last)
            failGet(fieldName(family.fieldPrefixes.value(0), number));
        for (const QString& prefix : family.fieldPrefixes)
            remove(SettingsKey::Main, fieldName(prefix, number));
        for (int n = number + 1; n <= last; ++n) {
            for (const QString& prefix : family.fieldPrefixes)
                rename(SettingsKey::Main, fieldName(prefix, n), fieldName(prefix, n - 1));
        }
        write(family.count, count - 1);
    });
}

void SettingsStore::begin(Sync sync) {
    const int depth = int(d->levels.size());
    if (depth == 0 && sync == Sync::Deferred) {
        d->db.setFullSync(false);
        d->deferredSync = true;
    }
    if (!d->db.begin(depth)) {
        qCWarning(lcSettings) << "starting a settings transaction failed:" << d->db.lastError();
        const QString reason = d->db.lastError();
        endTransaction();
        throw AppError(QStringLiteral("The settings cannot be written: %1.").arg(reason));
    }
    d->levels.push_back(d->undo.size());
}

void SettingsStore::commit() {
    if (!d->db.commit(int(d->levels.size()))) {
        qCWarning(lcSettings) << "committing settings failed:" << d->db.lastError();
        const QString name = d->lastWritten;
        rollback();
        failSet(name);
    }
    d->levels.pop_back();
    endTransaction();
}

void SettingsStore::rollback() {
    d->db.rollback(int(d->levels.size()));
    d->undoTo(d->levels.back());
    d->levels.pop_back();
    endTransaction();
}

void SettingsStore::endTransaction() {
    if (!d->levels.empty())
        return;
    d->undo.clear();
    if (d->deferredSync) {
        d->db.setFullSync(true);
        d->deferredSync = false;
    }
}

#include "schedule_store.h"

#include "core/date_text.h"
#include "core/settings_names.h"
#include "core/settings_store.h"

ScheduleStore::ScheduleStore(SettingsStore& settings, QObject* parent)
    : QAbstractTableModel(parent)
    , m_settings(settings) {}

void ScheduleStore::load() {
    beginResetModel();
    m_events.clear();
    m_ids.clear();
    try {
        const int total = m_settings.read(Settings::ScheduleEventCount);
        m_events.reserve(total);
        m_ids.reserve(total);
        for (int number = 1; number <= total; ++number) {
            m_events.append(readRecord(m_settings, number));
            m_ids.append(m_nextId++);
        }
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

int ScheduleStore::rowOf(Id id) const {
    return int(m_ids.indexOf(id));
}

int ScheduleStore::append(const ScheduleEvent& event) {
    return appendClearing(event, nullptr);
}

int ScheduleStore::appendClearing(const ScheduleEvent& event, const BoolValue* flag) {
    const int number = count() + 1;
    m_settings.transaction([&] {
        writeRecord(number, event);
        m_settings.write(Settings::ScheduleEventCount, number);
        if (flag)
            m_settings.write(*flag, false);
    });
    beginInsertRows({}, number - 1, number - 1);
    m_events.append(event);
    m_ids.append(m_nextId++);
    endInsertRows();
    return number - 1;
}

void ScheduleStore::replaceClearing(int row, const ScheduleEvent& event, const BoolValue* flag) {
    m_settings.transaction([&] {
        writeRecord(row + 1, event);
        if (flag)
            m_settings.write(*flag, false);
    });
    m_events[row] = event;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void ScheduleStore::reschedule(int row, const QDate& date, const QString& time) {
    const int number = row + 1;
    m_settings.transaction([&] {
        m_settings.write(Settings::ScheduleDate.at(number), date);
        m_settings.write(Settings::ScheduleTime.at(number), time);
    });
    m_events[row].date = date;
    m_events[row].time = time;
    Q_EMIT dataChanged(index(row, DateColumn), index(row, TimeColumn));
}

void ScheduleStore::remove(int row) {
    m_settings.deleteFamilyRecord(Settings::ScheduleEvents, row + 1);
    beginRemoveRows({}, row, row);
    m_events.removeAt(row);
    m_ids.removeAt(row);
    endRemoveRows();
}

std::optional<int> ScheduleStore::addHandedOver() {
    const Settings::ScheduleEventHandOff& handOff = Settings::NewScheduleEvent;
    if (!m_settings.read(handOff.waiting))
        return std::nullopt;
    return appendClearing(readHandOff(handOff), &handOff.waiting);
}

ScheduleStore::ModifyResult ScheduleStore::modifyHandedOver(Id id) {
    const Settings::ScheduleEventHandOff& handOff = Settings::ModifyScheduleEvent;
    if (!m_settings.read(handOff.waiting))
        return ModifyResult::NothingWaiting;
    const int row = rowOf(id);
    if (row < 0) {
        m_settings.write(handOff.waiting, false);
        return ModifyResult::EventGone;
    }
    replaceClearing(row, readHandOff(handOff), &handOff.waiting);
    return ModifyResult::Modified;
}

ScheduleEvent ScheduleStore::readHandOff(const Settings::ScheduleEventHandOff& handOff) const {
    return {m_settings.read(handOff.name), m_settings.read(handOff.kind), m_settings.read(handOff.date),
            m_settings.read(handOff.time), m_settings.read(handOff.sound)};
}

ScheduleEvent ScheduleStore::readRecord(const SettingsStore& settings, int number) {
    return {
        settings.read(Settings::ScheduleName.at(number)), settings.read(Settings::ScheduleKind.at(number)),
        settings.read(Settings::ScheduleDate.at(number)), settings.read(Settings::ScheduleTime.at(number)),
        settings.read(Settings::ScheduleSound.at(number))};
}

void ScheduleStore::writeHandOff(SettingsStore& settings, const Settings::ScheduleEventHandOff& handOff,
                                 const ScheduleEvent& event) {
    settings.transaction([&] {
        settings.write(handOff.waiting, true);
        settings.write(handOff.name, event.name);
        settings.write(handOff.kind, event.kind);
        settings.write(handOff.date, event.date);
        settings.write(handOff.time, event.time);
        settings.write(handOff.sound, event.sound);
    });
}

void ScheduleStore::writeRecord(int number, const ScheduleEvent& event) {
    m_settings.write(Settings::ScheduleName.at(number), event.name);
    m_settings.write(Settings::ScheduleKind.at(number), event.kind);
    m_settings.write(Settings::ScheduleDate.at(number), event.date);
    m_settings.write(Settings::ScheduleTime.at(number), event.time);
    m_settings.write(Settings::ScheduleSound.at(number), event.sound);
}

int ScheduleStore::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int ScheduleStore::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScheduleStore::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const ScheduleEvent& event = at(index.row());
    if (role == Qt::ToolTipRole && index.column() == EventColumn)
        return event.name;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case EventColumn:
        // A note of several lines shows on one line here; the pop-up and the wizard show it whole.
        return QString(event.name)
            .replace(QLatin1String("\r\n"), QLatin1String(" "))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    case KindColumn:
        return event.kind;
    case DateColumn:
        return DateText::date(event.date);
    case TimeColumn:
        return event.time;
    case SoundColumn:
        return event.sound;
    default:
        return {};
    }
}

QVariant ScheduleStore::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList captions{QStringLiteral("Event"), QStringLiteral("Kind"), QStringLiteral("Date"),
                                      QStringLiteral("Time"), QStringLiteral("Play Sound")};
    return captions.value(section);
}

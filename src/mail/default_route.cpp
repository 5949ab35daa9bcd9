#include "default_route.h"

#include <QFile>
#include <QList>
#include <QNetworkInterface>

#include <limits>

namespace DefaultRoute {
namespace {
constexpr unsigned RouteUp = 0x1; // RTF_UP
}

QString interfaceName(const QByteArray& routeTable) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ..., numbers in hexadecimal
    // except the counters and the metric.
    QString best;
    qlonglong bestMetric = std::numeric_limits<qlonglong>::max();
    const QList<QByteArray> lines = routeTable.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 8)
            continue;
        bool ok = true;
        const auto hex = [&ok](const QByteArray& field) {
            bool fieldOk = false;
            const unsigned value = field.toUInt(&fieldOk, 16);
            ok = ok && fieldOk;
            return value;
        };
        const unsigned destination = hex(fields.at(1));
        const unsigned flags = hex(fields.at(3));
        const unsigned mask = hex(fields.at(7));
        bool metricOk = false;
        const qlonglong metric = fields.at(6).toLongLong(&metricOk);
        if (!ok || !metricOk || destination != 0 || mask != 0 || !(flags & RouteUp))
            continue;
        if (metric < bestMetric) {
            bestMetric = metric;
            best = QString::fromLocal8Bit(fields.at(0));
        }
    }
    return best;
}

QString ipv4Address(const QString& name) {
    const QNetworkInterface interface = QNetworkInterface::interfaceFromName(name);
    if (!interface.isValid())
        return {};
    const QList<QNetworkAddressEntry> entries = interface.addressEntries();
    for (const QNetworkAddressEntry& entry : entries) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return entry.ip().toString();
    }
    return {};
}

QString address(const QString& routeTablePath) {
    QFile table(routeTablePath);
    // A file of /proc has no size: read until its end.
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QString name = interfaceName(table.readAll());
    return name.isEmpty() ? QString() : ipv4Address(name);
}

} // namespace DefaultRoute

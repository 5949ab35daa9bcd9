#include "default_route.h"

#include <QFile>
#include <QHostAddress>
#include <QList>

#include <arpa/inet.h>
#include <cstring>
#include <limits>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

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
    // One question to the kernel about this interface: the detector asks every second, and a
    // listing of every interface and address (QNetworkInterface) cost more than the rest of
    // the program's idle second.
    const QByteArray ifName = name.toLocal8Bit();
    if (ifName.isEmpty() || ifName.size() >= IFNAMSIZ)
        return {};
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return {};
    ifreq request{};
    std::memcpy(request.ifr_name, ifName.constData(), size_t(ifName.size()));
    const bool found = ::ioctl(socket, SIOCGIFADDR, &request) == 0;
    ::close(socket);
    if (!found || request.ifr_addr.sa_family != AF_INET)
        return {};
    sockaddr_in address{};
    std::memcpy(&address, &request.ifr_addr, sizeof address);
    return QHostAddress(ntohl(address.sin_addr.s_addr)).toString();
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

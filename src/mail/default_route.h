#pragma once

#include <QString>

// Where the machine's default route leaves, read from the kernel's routing table
// (/proc/net/route) and the interfaces' addresses. This stands in for the address of the
// dial-up connection: the program is on-line while a default route carries its traffic.
namespace DefaultRoute {

// The interface of the default route in a /proc/net/route text: the route that is up, with
// destination and mask 0, of the lowest metric (the one the kernel uses; the first listed
// on a tie). Empty when there is none.
QString interfaceName(const QByteArray& routeTable);

// The interface's (primary) IPv4 address, as dotted text; empty when it has none or there is
// no such interface.
QString ipv4Address(const QString& interfaceName);

// The IPv4 address of the default route's interface, or an empty text when there is no
// default route (or the table cannot be read).
QString address(const QString& routeTablePath = QStringLiteral("/proc/net/route"));

} // namespace DefaultRoute

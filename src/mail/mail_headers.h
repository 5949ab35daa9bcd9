#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Mail header lines built from what the user typed. Nothing the user types can end a header
// line or start another: carriage returns, line feeds and other control characters are
// removed first, and text that is not plain ASCII becomes RFC 2047 encoded words.
namespace MailHeaders {
// The text with every control character (line breaks included) removed.
QString withoutControls(const QString& text);
// An address as it may stand between < and >: no controls, spaces, brackets or separators.
QString cleanAddress(const QString& address);
// The addresses of a To field, separated by commas or semicolons; empty ones dropped.
QStringList recipients(const QString& toField);
// A header value for free text: ASCII as it is, anything else as encoded words.
QByteArray encodedText(const QString& text);
// "Name <address>" (the name quoted or encoded), or "<address>" without a name.
QByteArray mailbox(const QString& name, const QString& address);
// A file name for a Content-Disposition header: plain ASCII quoted, anything else as
// RFC 2231 "filename*=UTF-8''…".
QByteArray fileNameParameter(const QString& fileName);
} // namespace MailHeaders

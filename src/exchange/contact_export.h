#pragma once

#include "contact_card_map.h"

class RecordTableBatch;

#include <QStringList>
#include <QVariant>
#include <vector>
#include <functional>

// Writes every contact of Contacts.dat to a vCard file (4.0, or 3.0 on request), each with
// its picture inline; the file is replaced only once it is complete.
namespace ContactExport {

struct Result {
    int written = 0;
    QStringList remarks; // pictures that could not go into the file, in words
};

// A record of Contacts.dat as a contact on its way out, with its picture's bytes (or a
// remark why they could not be read).
ContactCard contactOf(const RecordTableBatch& contacts, const std::vector<QVariant>& record, QStringList& remarks);

Result write(const QString& dataDir, const QString& filePath, ContactCardMap::Version version,
             const std::function<void(int permille)>& progress = {});

} // namespace ContactExport

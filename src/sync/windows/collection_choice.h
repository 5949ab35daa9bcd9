#pragma once

#include "sync/dav_discovery.h"

#include <QComboBox>

// A combo box choosing one address book or calendar of the server, or none: the first item is
// "(do not sync)". Before the server was asked, it lists only the collection last chosen.
class CollectionChoice : public QComboBox {
    Q_OBJECT
public:
    static QString noneText() { return QStringLiteral("(do not sync)"); }

    explicit CollectionChoice(QWidget* parent = nullptr);

    // The empty URL for "(do not sync)".
    QUrl selected() const;
    // Lists `collections`; the one chosen before stays chosen when the server still lists it,
    // otherwise the first one listed is chosen.
    void setCollections(const QList<DavCollectionInfo>& collections);
    // Lists only `url` (its address as its name), chosen; an empty URL leaves only the "none".
    void setChosen(const QUrl& url);
};

/*
 * Item 0 is always the none entry, whose data is an empty URL; every other item carries a
 * collection URL as its data. selected() reads the current item's data, and findData() finds a
 * previous choice by its URL.
 */
#include "collection_choice.h"

CollectionChoice::CollectionChoice(QWidget* parent)
    : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Starts with only the none entry, chosen.
    setChosen({});
}

QUrl CollectionChoice::selected() const {
    return currentData().toUrl();
}

void CollectionChoice::setCollections(const QList<DavCollectionInfo>& collections) {
    const QUrl before = selected();
    clear();
    addItem(noneText(), QUrl());
    for (const DavCollectionInfo& collection : collections)
        addItem(collection.name, collection.url);
    const int kept = findData(before);
    // kept > 0 excludes the none entry at 0 and a not-found -1. For example, with none chosen
    // before and two calendars listed, findData gives 0, so min(1, 2) = 1 picks the first
    // calendar. With nothing listed count() is 1, and min(1, 0) = 0 keeps none.
    setCurrentIndex(kept > 0 ? kept : qMin(1, count() - 1));
}

void CollectionChoice::setChosen(const QUrl& url) {
    clear();
    addItem(noneText(), QUrl());
    if (!url.isEmpty())
        addItem(url.toString(), url);
    // count() - 1 picks the URL when one was added, else the none entry at 0.
    setCurrentIndex(count() - 1);
}

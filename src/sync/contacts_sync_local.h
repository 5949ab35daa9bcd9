#pragma once

#include "sync_local.h"

#include "core/record_table_batch.h"
#include "exchange/contact_picture_files.h"

#include <QDateTime>
#include <QSet>
#include <vector>

// The address book (Contacts.dat) as one side of the sync, on the thread that made it. A
// contact is found by its record number; a picture travels inside the card. The server's
// contacts are written in one transaction per sync step.
class ContactsSyncLocal : public SyncLocal {
public:
    // `now` dates the note of a conflict copy.
    ContactsSyncLocal(const QString& dataDir, const QDateTime& now);

    QList<LocalItem> items() override;
    RemoteForm read(const QByteArray& text) override;
    bool sameContent(const QString& key, const QByteArray& text) override;
    LocalItem store(const QString& key, const QByteArray& text) override;
    LocalItem copyAsConflict(const QString& key) override;
    void remove(const QString& key) override;
    QByteArray text(const QString& key, const QString& uid) override;
    void begin() override;
    void commit() override;

private:
    std::vector<QVariant> recordAt(const QString& key) const;
    LocalItem itemOf(qint64 rowId, const std::vector<QVariant>& record) const;
    QByteArray contentKeyOf(const std::vector<QVariant>& record) const;

    QString m_dataDir;
    QDateTime m_now;
    RecordTableBatch m_contacts;
    int m_picture;
    QSet<QString> m_takenPictureNames;
    std::unique_ptr<ContactPictureFiles::Written> m_pictures;
};

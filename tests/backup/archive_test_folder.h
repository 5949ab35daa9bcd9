/*
 * Gives each archive test a fresh temporary folder plus helpers to fill it. resetFolder must run
 * before any other helper, since path dereferences m_dir. writeSources writes the three
 * sourceMembers under src/ and returns their full paths, which createArchive turns into
 * backup.qlb. leftoverTemporaries lists the ZLB* files the archive may leave beside itself.
 */
#pragma once

#include "archive_image.h"
#include "backup/tzlb_archive.h"
#include "file_contents.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A fresh folder per test with three sources (a.txt text, r.bin random, e empty) and the
// archive backup.qlb.
class ArchiveTestFolder {
protected:
    // Replacing the pointer deletes the previous QTemporaryDir, which removes the previous test's
    // folder.
    void resetFolder() { m_dir = std::make_unique<QTemporaryDir>(); }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString archivePath() const { return path(QStringLiteral("backup.qlb")); }

    QStringList writeSources() {
        const QList<ArchiveImage::Member> members = sourceMembers();
        QStringList sources;
        for (const ArchiveImage::Member& member : members) {
            sources.append(path(QStringLiteral("src/") + QString::fromUtf8(member.name)));
            writeFile(sources.constLast(), member.content);
        }
        return sources;
    }
    static QList<ArchiveImage::Member> sourceMembers() {
        // 700 KiB of text exercises compression, 3000 random bytes are stored uncompressed, and
        // the empty file covers zero length.
        return {{"a.txt", textLike(700 * 1024)}, {"r.bin", randomBytes(3000)}, {"e", QByteArray()}};
    }
    void createArchive(TZLBArchive& zlb, QStringList files) const {
        zlb.CreateArchive(archivePath());
        QVERIFY(zlb.AddFiles(files));
        // The test requires AddFiles to leave the list empty when every file is accepted.
        QVERIFY(files.isEmpty());
    }
    static QStringList leftoverTemporaries(const QString& folder) {
        return QDir(folder).entryList({QStringLiteral("ZLB*")}, QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

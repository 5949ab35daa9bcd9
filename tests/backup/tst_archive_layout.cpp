// The file layout: what TZLBArchive writes, byte for byte, against an archive written here
// with zlib directly, and archives of that format written elsewhere.

#include "archive_image.h"
#include "archive_test_folder.h"
#include "backup/tzlb_archive.h"
#include "file_contents.h"

#include <QTest>
#include <zlib.h>

// Lets a QTest data column hold a TFileCompressionLevel.
Q_DECLARE_METATYPE(TFileCompressionLevel)

class TestArchiveLayout : public QObject, protected ArchiveTestFolder {
    Q_OBJECT
private Q_SLOTS:
    void init() { resetFolder(); }

    // The writer's output is compared with ArchiveImage::build for the same members, so both sides
    // must agree on every byte.
    void writesTheFileLayoutByteForByte() {
        TZLBArchive zlb;
        createArchive(zlb, writeSources());
        const QByteArray written = readFile(archivePath());
        QCOMPARE(written, ArchiveImage::build(sourceMembers()).bytes);

        ArchiveImage image{written};
        QCOMPARE(image.trailer32(ArchiveImage::Count), 3u);
        // The registry ends exactly where the 36-byte trailer starts.
        QCOMPARE(image.trailer32(ArchiveImage::RegistryOffset) +
                     image.trailer32(ArchiveImage::RegistryLength),
                 quint32(written.size() - 36));
        QCOMPARE(written.right(15), QByteArray(15, '\0'));
        const QByteArray registry = image.registry();
        QCOMPARE(registry.mid(532 + 528, 4), QByteArray("\x01\x00\x00\x00", 4)); // r.bin: stored, setting 0
        QCOMPARE(registry.mid(528, 4), QByteArray("\x00\x02\x00\x00", 4));       // a.txt: compressed, default

        QCOMPARE(zlb.FileCount(), 3);
        // The third source is empty. It is stored with stored size 0 and CRC 0, which is the
        // CRC-32 of no bytes.
        const TZLBFileEntry empty = zlb.GetFileEntry(2);
        QVERIFY(empty.stored);
        QCOMPARE(empty.storedSize, 0u);
        QCOMPARE(empty.crc, 0u);
    }

    // With no members, the file is only the zlib-compressed empty registry at offset 0, followed
    // by the trailer.
    void emptyArchiveHoldsOnlyTheEmptyRegistry() {
        TZLBArchive zlb;
        createArchive(zlb, {});
        const QByteArray written = readFile(archivePath());
        QCOMPARE(written, ArchiveImage::build({}).bytes);
        QCOMPARE(written.left(written.size() - 36), zlibCompress(QByteArray(), Z_DEFAULT_COMPRESSION));
        QCOMPARE(ArchiveImage{written}.trailer32(ArchiveImage::RegistryOffset), 0u);
        TZLBArchive reader;
        QVERIFY(reader.OpenArchive(archivePath()));
        QCOMPARE(reader.FileCount(), 0);
    }

    // fcDefault maps to Z_DEFAULT_COMPRESSION (-1); the other levels map to 0, 1 and 9.
    void compressionLevels_data() {
        QTest::addColumn<TFileCompressionLevel>("level");
        QTest::addColumn<int>("zlibLevel");
        QTest::newRow("none") << fcNone << 0;
        QTest::newRow("fastest") << fcFastest << 1;
        QTest::newRow("default") << fcDefault << int(Z_DEFAULT_COMPRESSION);
        QTest::newRow("maximum") << fcMaximum << 9;
    }
    void compressionLevels() {
        QFETCH(TFileCompressionLevel, level);
        QFETCH(int, zlibLevel);
        const QByteArray text = textLike(300 * 1024);
        writeFile(path(QStringLiteral("t.txt")), text);
        TZLBArchive zlb;
        zlb.CompressionLevel = level;
        createArchive(zlb, {path(QStringLiteral("t.txt"))});
        const TZLBFileEntry entry = zlb.GetFileEntry(0);
        const QByteArray written = readFile(archivePath());
        // Member data starts at byte 0, so the first storedSize bytes are the member's block.
        if (level == fcNone) {
            QVERIFY(entry.stored);
            QCOMPARE(entry.compressionSetting, 0);
            QCOMPARE(written.left(entry.storedSize), text);
        } else {
            QVERIFY(!entry.stored);
            // A compressed member records the enum value itself as its compression setting, while
            // a stored one records 0.
            QCOMPARE(entry.compressionSetting, int(level));
            QCOMPARE(written.left(entry.storedSize), zlibCompress(text, zlibLevel));
        }
        const ArchiveImage image{written};
        // The registry is compressed at the same zlib level as the members.
        QCOMPARE(written.mid(image.trailer32(ArchiveImage::RegistryOffset),
                             image.trailer32(ArchiveImage::RegistryLength)),
                 zlibCompress(image.registry(), zlibLevel));
    }

    // Members of several MiB must still give exactly the bytes that build produces in memory.
    void largeMembersAreStreamedToTheSameBytes() {
        const QList<ArchiveImage::Member> members{{"big.txt", textLike(6 * 1024 * 1024)},
                                                  {"big.bin", randomBytes(5 * 1024 * 1024)},
                                                  {"small.txt", "small"}};
        QStringList sources;
        for (const auto& member : members) {
            sources.append(path(QString::fromUtf8(member.name)));
            writeFile(sources.constLast(), member.content);
        }
        TZLBArchive zlb;
        createArchive(zlb, sources);
        QCOMPARE(readFile(archivePath()), ArchiveImage::build(members).bytes);
    }

    void namesAreUtf8AndWindowsNamesAreRead() {
        const QString name = QStringLiteral("Caf\u00e9 \u20ac.txt");
        writeFile(path(QStringLiteral("src/") + name), "x");
        TZLBArchive zlb;
        createArchive(zlb, {path(QStringLiteral("src/") + name)});
        const QByteArray registry = ArchiveImage{readFile(archivePath())}.registry();
        // The registry starts with entry 0, whose first byte is the name length, followed by the
        // name in UTF-8.
        QCOMPARE(registry.mid(1, quint8(registry[0])), name.toUtf8());
        QCOMPARE(zlb.GetFileEntry(0).fileName(), name);

        // Bytes that are not valid UTF-8 are read in the Windows code page, so 0xE9 must come out
        // as é and 0x80 as €, as the comparisons below require.
        ArchiveImage::build({{"Caf\xe9 \x80.txt", "from Windows",
                              "\\Donn\xe9"
                              "es\\"}})
            .save(archivePath());
        QVERIFY(zlb.OpenArchive(archivePath()));
        QCOMPARE(zlb.GetFileEntry(0).fileName(), name);
        QCOMPARE(zlb.GetFileEntry(0).storedPath(), QStringLiteral("\\Donn\u00e9es\\"));
        zlb.ExtractWithPath = true;
        // The stored path "\Données\" becomes a subfolder of out when ExtractWithPath is set.
        zlb.ExtractFiles(path(QStringLiteral("out")));
        QCOMPARE(readFile(path(QStringLiteral("out/Donn\u00e9es/") + name)), QByteArray("from Windows"));
    }

    // Five 60-character folders make a path longer than a one-byte length field can describe. With
    // SavePaths set, that member is logged and left out, and the rest of the archive is still
    // written.
    void namesBeyondTheFormatAreLeftOut() {
        QString deep = path(QStringLiteral("src"));
        for (int i = 0; i < 5; ++i)
            deep += u'/' + QString(60, QLatin1Char('d'));
        writeFile(deep + QStringLiteral("/x.txt"), "x");
        writeFile(path(QStringLiteral("short.txt")), "short");
        TZLBArchive zlb;
        zlb.SavePaths = true;
        QStringList logged;
        zlb.OnErrorLogged = [&](const QString& message) {
            logged.append(message);
        };
        createArchive(zlb, {deep + QStringLiteral("/x.txt"), path(QStringLiteral("short.txt"))});
        QCOMPARE(logged, QStringList{deep + QStringLiteral(
                                                "/x.txt is too large or its name too long for the archive")});
        QCOMPARE(zlb.FileCount(), 1);
        QCOMPARE(zlb.GetFileEntry(0).fileName(), QStringLiteral("short.txt"));
    }

    // Builds an archive the writer never produces itself: kept.txt is stored even though it
    // compresses well, and the registry is kept uncompressed. It must still open and pass CRC
    // checks.
    void readsArchivesWrittenElsewhere() {
        const QByteArray text = textLike(100000);
        ArchiveImage image = ArchiveImage::build({{"kept.txt", text, "", true}, {"packed.txt", text}});
        image.editRegistry([](QByteArray&) {}, false); // registry stored unchanged, flag 0
        image.save(archivePath());
        TZLBArchive zlb;
        zlb.CheckCRC = true;
        QVERIFY(zlb.OpenArchive(archivePath()));
        QCOMPARE(zlb.FileCount(), 2);
        zlb.ExtractFiles(path(QStringLiteral("out")));
        QCOMPARE(readFile(path(QStringLiteral("out/kept.txt"))), text);
        QCOMPARE(readFile(path(QStringLiteral("out/packed.txt"))), text);
    }
    // Negative positions count from the end: -37 is the last byte before the 36-byte trailer, and
    // -40 falls inside the registry.
    void anyFlippedByteIsCorruption_data() {
        QTest::addColumn<int>("position");
        QTest::newRow("first data byte") << 0;
        QTest::newRow("inside a stored block") << 1000;
        QTest::newRow("registry") << -40;
        QTest::newRow("last byte before the trailer") << -37;
    }
    void anyFlippedByteIsCorruption() {
        QFETCH(int, position);
        TZLBArchive zlb;
        createArchive(zlb, writeSources());
        QByteArray bytes = readFile(archivePath());
        const qsizetype at = position >= 0 ? position : bytes.size() + position;
        bytes[at] = char(bytes[at] ^ 0x20);
        writeFile(archivePath(), bytes);
        // Even a flipped data byte fails at open, not at extraction, so the trailer CRC covers the
        // member data too.
        QCOMPARE(errorOf([&] { zlb.OpenArchive(archivePath()); }),
                 QStringLiteral("The archive file appears to be corrupted"));
        QCOMPARE(zlb.archiveFileName(), QString());
    }
};

QTEST_GUILESS_MAIN(TestArchiveLayout)
#include "tst_archive_layout.moc"

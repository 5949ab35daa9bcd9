// Damaged and hostile archives: each row damages one field of a valid archive. Opening or
// extracting must fail with the fitting text, never crash, and never leave a file outside
// the destination or a partial file inside it.

#include "archive_image.h"
#include "backup/tzlb_archive.h"
#include "file_contents.h"
#include "core/app_error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

using Damage = std::function<void(ArchiveImage&)>;

// Returns a Damage that adds change to a 32-bit trailer field, or sets it outright when absolute
// is true, cut to quint32: Count 2 with change -1 gives 1, and -3 with absolute gives 0xFFFFFFFD.
// fixCrc follows so that the trailer CRC still matches and opening fails on the field itself. The
// "trailer CRC" row leaves that step out and expects the corruption text instead.
Damage trailer(ArchiveImage::TrailerField field, qint64 change, bool absolute = false) {
    return [=](ArchiveImage& image) {
        image.setTrailer32(field, quint32(absolute ? change : image.trailer32(field) + change));
        image.fixCrc();
    };
}

// Reads the field's current value from the decompressed registry, whose entries lie 532 bytes
// apart with field as the byte offset inside one. Index 1 with DataOffset reads at 532 +
// DataOffset, and the new value wraps to 32 bits like trailer's.
Damage entryField(int index, ArchiveImage::EntryField field, qint64 change, bool absolute = false) {
    return [=](ArchiveImage& image) {
        const QByteArray registry = image.registry();
        const quint32 old = qFromLittleEndian<quint32>(registry.constData() + index * 532 + field);
        image.setEntry32(index, field, quint32(absolute ? change : old + change));
    };
}

// Zeroes the first 512 bytes of the entry, then writes a length byte at 0 followed by the name,
// and a length byte at 256 followed by the path. The rest of the entry, including its sizes and
// offset, stays as it was.
Damage entryName(int index, const QByteArray& name, const QByteArray& path = QByteArray()) {
    return [=](ArchiveImage& image) {
        image.editRegistry([&](QByteArray& raw) {
            char* entry = raw.data() + index * 532;
            std::fill(entry, entry + 512, '\0');
            entry[0] = char(name.size());
            std::copy(name.begin(), name.end(), entry + 1);
            entry[256] = char(path.size());
            std::copy(path.begin(), path.end(), entry + 257);
        });
    };
}

// Text is the member that gets compressed (a.txt) and Random the one that gets stored (b.bin), as
// validImage lays them out.
const QByteArray Text = textLike(5000);
const QByteArray Random = randomBytes(600);

} // namespace

// Lets a QTest data column hold a Damage.
Q_DECLARE_METATYPE(Damage)

class TestArchiveHostile : public QObject {
    Q_OBJECT
private:
    // Replaced in init before every test, so each row gets an empty folder and the previous one is
    // removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // The valid archive: a.txt compressed, b.bin stored.
    static ArchiveImage validImage() { return ArchiveImage::build({{"a.txt", Text}, {"b.bin", Random}}); }

    // What is on disk apart from the archive and the destination folder.
    QStringList outside() const {
        // Names come back relative to the folder, which is what the comparisons with "in.qlb" and
        // the "dest/" prefix rely on.
        QStringList files = filesBelow(m_dir->path());
        files.removeIf([](const QString& file) {
            return file == QLatin1String("in.qlb") || file.startsWith(QLatin1String("dest/"));
        });
        return files;
    }

private Q_SLOTS:
    // sentinel is the file the hostile names try to reach; damagedArchives and the link test
    // require it to still read "untouched".
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        writeFile(path(QStringLiteral("sentinel")), "untouched");
    }

    // An empty openError or extractError means that step must succeed. extracted is the exact list
    // of files left below the destination afterwards.
    void damagedArchives_data() {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("openError");
        QTest::addColumn<QString>("extractError");
        QTest::addColumn<QStringList>("extracted");
        const QString corrupted = QStringLiteral("The archive file appears to be corrupted");
        const QString noList = QStringLiteral("Unable to read archive file list");
        const QString first = QStringLiteral("File (0) is corrupt");
        const QString second = QStringLiteral("File (1) is corrupt");
        const QStringList none;
        const QStringList onlyFirst{QStringLiteral("a.txt")};

        QTest::newRow("intact") << Damage([](ArchiveImage&) {}) << QString() << QString()
                                << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.bin")};
        // With no bytes there is no trailer to read, so opening reports corruption.
        QTest::newRow("empty file") << Damage([](ArchiveImage& image) { image.bytes.clear(); }) << corrupted
                                    << QString() << none;
        // Twenty bytes is shorter than the 36-byte trailer.
        QTest::newRow("shorter than a trailer")
            << Damage([](ArchiveImage& image) { image.bytes = image.bytes.right(20); }) << corrupted
            << QString() << none;
        // Only the stored CRC changes, and it is not recomputed, so the CRC check itself is what
        // rejects the file.
        QTest::newRow("trailer CRC") << Damage([](ArchiveImage& image) {
            image.setTrailer32(ArchiveImage::TrailerCrc, image.trailer32(ArchiveImage::TrailerCrc) + 1);
        }) << corrupted << QString() << none;
        // -3 set outright becomes 0xFFFFFFFD once cut to 32 bits.
        QTest::newRow("negative count")
            << trailer(ArchiveImage::Count, -3, true) << noList << QString() << none;
        QTest::newRow("absurd count")
            << trailer(ArchiveImage::Count, 0x7FFFFFFF, true) << noList << QString() << none;
        // The registry still holds two entries, so asking for three or one must fail to read the
        // list.
        QTest::newRow("count one more") << trailer(ArchiveImage::Count, 1) << noList << QString() << none;
        QTest::newRow("count one fewer") << trailer(ArchiveImage::Count, -1) << noList << QString() << none;
        QTest::newRow("registry offset past the end")
            << trailer(ArchiveImage::RegistryOffset, 0x10000) << noList << QString() << none;
        // Any bound check that adds offset and length in 32 bits would wrap here: 0xFFFFFFF0 +
        // 0x20 gives 0x10.
        QTest::newRow("registry offset huge")
            << trailer(ArchiveImage::RegistryOffset, 0xFFFFFFF0, true) << noList << QString() << none;
        QTest::newRow("registry length past the end")
            << trailer(ArchiveImage::RegistryLength, 0x7FFFFFF0, true) << noList << QString() << none;
        QTest::newRow("registry length short")
            << trailer(ArchiveImage::RegistryLength, -4) << noList << QString() << none;
        // Damages a byte just after the two-byte zlib header of the registry, then makes the
        // trailer CRC match again.
        QTest::newRow("registry not zlib") << Damage([](ArchiveImage& image) {
            image.bytes[image.trailer32(ArchiveImage::RegistryOffset) + 2] ^= 0x55;
            image.fixCrc();
        }) << noList << QString() << none;
        // With the registry stored unchanged (flag false), a count of 1000 asks for 1000 × 532 =
        // 532000 registry bytes, far more than the file holds.
        QTest::newRow("unchanged registry past the end") << Damage([](ArchiveImage& image) {
            image.editRegistry([](QByteArray&) {}, false);
            image.setTrailer32(ArchiveImage::Count, 1000);
            image.fixCrc();
        }) << noList << QString() << none;

        // Opening reads only the registry, so a bad member field passes OpenArchive and shows up
        // only when that member is extracted.
        QTest::newRow("block in the registry")
            << entryField(0, ArchiveImage::DataOffset, 0x10000) << QString() << first << none;
        QTest::newRow("block offset huge")
            << entryField(0, ArchiveImage::DataOffset, 0xFFFFFF00, true) << QString() << first << none;
        QTest::newRow("stored size huge")
            << entryField(0, ArchiveImage::StoredSize, 0x7FFFFFFF, true) << QString() << first << none;
        // The declared size is one byte more than the stream inflates to.
        QTest::newRow("stream shorter than the size")
            << entryField(0, ArchiveImage::Size, 1) << QString() << first << none;
        QTest::newRow("stream longer than the size")
            << entryField(0, ArchiveImage::Size, -1) << QString() << first << none;
        // In these rows no file is extracted, so a corrupt member must not leave a partial a.txt
        // behind.
        QTest::newRow("absurd size") << entryField(0, ArchiveImage::Size, 0xFFFFFFFF, true) << QString()
                                     << first << none;
        QTest::newRow("stream cut short")
            << entryField(0, ArchiveImage::StoredSize, -10) << QString() << first << none;
        QTest::newRow("damaged stream") << Damage([](ArchiveImage& image) {
            image.bytes[100] ^= 0x5A;
            image.fixCrc();
        }) << QString() << first << none;
        // b.bin is stored, so its size no longer matches its stored size. a.txt has already been
        // extracted, so it stays, and the partial b.bin must not.
        QTest::newRow("stored block of another size")
            << entryField(1, ArchiveImage::Size, 1) << QString() << second << onlyFirst;

        const QString unsafe =
            QStringLiteral("File (1) has a name that would be written outside the destination folder");
        // Every unsafe-name row expects nothing extracted, not even the valid a.txt, so all names
        // are checked before any file is written.
        QTest::newRow("empty name") << entryName(1, "") << QString() << unsafe << none;
        QTest::newRow("dot") << entryName(1, ".") << QString() << unsafe << none;
        QTest::newRow("dot dot") << entryName(1, "..") << QString() << unsafe << none;
        QTest::newRow("slash in name") << entryName(1, "../sentinel") << QString() << unsafe << none;
        QTest::newRow("backslash in name") << entryName(1, "..\\sentinel") << QString() << unsafe << none;
        // The name length covers the NUL, so the name is three bytes with a zero inside.
        QTest::newRow("NUL in name") << entryName(1, QByteArray("a\0b", 3)) << QString() << unsafe << none;
        QTest::newRow("path climbing out")
            << entryName(1, "sentinel", "\\..\\..\\") << QString() << unsafe << none;
        // Goes one folder down and three up, which ends two levels above the destination.
        QTest::newRow("path climbing out midway")
            << entryName(1, "sentinel", "\\deep\\..\\..\\..\\") << QString() << unsafe << none;
        QTest::newRow("path with forward slashes")
            << entryName(1, "sentinel", "/../") << QString() << unsafe << none;
        // "C:\Data\" becomes the folder C:/Data inside the destination rather than a drive, and
        // extraction succeeds.
        QTest::newRow("path with a drive stays inside")
            << entryName(1, "b.bin", "C:\\Data\\") << QString() << QString()
            << QStringList{QStringLiteral("C:/Data/b.bin"), QStringLiteral("a.txt")};
    }
    void damagedArchives() {
        QFETCH(Damage, damage);
        QFETCH(QString, openError);
        QFETCH(QString, extractError);
        QFETCH(QStringList, extracted);
        // Each row damages a fresh copy of the valid image, so rows never affect one another.
        ArchiveImage image = validImage();
        damage(image);
        image.save(path(QStringLiteral("in.qlb")));

        TZLBArchive zlb;
        zlb.ExtractWithPath = true;
        // errorOf gives the error text, and it is empty when the call succeeds, which is what the
        // intact row compares against.
        QCOMPARE(errorOf([&] { zlb.OpenArchive(path(QStringLiteral("in.qlb"))); }), openError);
        if (!openError.isEmpty()) {
            // A failed open must leave no archive name behind.
            QCOMPARE(zlb.archiveFileName(), QString());
            return;
        }
        const QString destination = path(QStringLiteral("dest"));
        QCOMPARE(errorOf([&] { zlb.ExtractFiles(destination); }), extractError);
        QCOMPARE(filesBelow(destination), extracted);
        // Apart from the archive and the destination, the sentinel must be the only file in the
        // folder.
        QCOMPARE(outside(), QStringList{QStringLiteral("sentinel")});
        QCOMPARE(readFile(path(QStringLiteral("sentinel"))), QByteArray("untouched"));

        // Extracting the same corrupt member to a stream must fail with the same text. mid(6, 1)
        // is the single digit after "File (", which is enough for index 0 or 1.
        if (extractError.contains(QLatin1String("is corrupt"))) {
            const int index = extractError.mid(6, 1).toInt();
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QCOMPARE(errorOf([&] { zlb.ExtractToStream(index, buffer); }), extractError);
        }
    }

    // dest/up leads to the folder that holds the sentinel, and dest/here leads back to dest. Only
    // the member routed through up must be refused.
    void linkedFolderLeadingOutIsRefused() {
        const QString destination = path(QStringLiteral("dest"));
        QDir().mkpath(destination);
        QVERIFY(QFile::link(m_dir->path(), destination + QStringLiteral("/up")));
        QVERIFY(QFile::link(destination, destination + QStringLiteral("/here")));
        ArchiveImage::build({{"inside", "in", "\\here\\"}, {"sentinel", "overwritten", "\\up\\"}})
            .save(path(QStringLiteral("in.qlb")));
        TZLBArchive zlb;
        zlb.ExtractWithPath = true;
        QVERIFY(zlb.OpenArchive(path(QStringLiteral("in.qlb"))));
        QCOMPARE(errorOf([&] { zlb.ExtractFiles(destination); }),
                 QStringLiteral("File (1) has a name that would be written outside the destination folder"));
        QCOMPARE(readFile(path(QStringLiteral("sentinel"))), QByteArray("untouched"));
        // "inside" was written through the here link, so it lands directly in dest.
        QCOMPARE(readFile(destination + QStringLiteral("/inside")), QByteArray("in"));
    }

    // Entry 1's block offset points past the data, so deleting a.txt, which has to carry b.bin
    // over, must fail.
    void deletingFromADamagedArchiveKeepsIt() {
        ArchiveImage image = validImage();
        entryField(1, ArchiveImage::DataOffset, 0x10000)(image);
        image.save(path(QStringLiteral("in.qlb")));
        TZLBArchive zlb;
        QVERIFY(zlb.OpenArchive(path(QStringLiteral("in.qlb"))));
        QStringList doomed{QStringLiteral("a.txt")};
        QCOMPARE(errorOf([&] { zlb.DeleteFiles(doomed); }),
                 QStringLiteral("Unable to open file (%1)").arg(path(QStringLiteral("in.qlb"))));
        // The archive on disk and the member count must stay exactly as they were before the
        // failed delete.
        QCOMPARE(readFile(path(QStringLiteral("in.qlb"))), image.bytes);
        QCOMPARE(zlb.FileCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestArchiveHostile)
#include "tst_archive_hostile.moc"

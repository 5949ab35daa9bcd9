/*
 * Tests for LayoutIni, which reads an INI-style layout file when constructed, keeps edits in
 * memory and writes them back on save(). Each test writes a file or builds a LayoutIni, edits it,
 * saves, and then reads the bytes or a second LayoutIni to check the result. The tests cover these
 * areas: values that need quoting or escaping, hand-edited files with CRLF line ends, damaged
 * lines reported by line number and kept on save, per-line decoding of old code-page text, private
 * file permissions, atomic replacement, refused names, and error messages that name the path.
 */
#include "file_contents.h"
#include "file_modes.h"
#include "layout_file_test.h"
#include "core/app_error.h"
#include "core/layout_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QStringDecoder>
#include <QTest>
#include <sys/stat.h>

namespace {
// A failed stat() yields 0, so a missing file gives inode 0 rather than an error.
ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Section name shared by most tests; its blank checks that names with spaces are handled.
const QString mdi = QStringLiteral("MDI Children");
} // namespace

class TestLayoutIni : public LayoutFileTest {
    Q_OBJECT
private Q_SLOTS:
    // The "plain" column is true where the value can be stored as a bare key=value line. It is
    // false where reading such a line back would give a different value: blanks at either end
    // would be trimmed, a fully quoted value would be unquoted, and a break would split the line.
    // Those values must be written in some encoded form.
    void valuesReadBackAsWritten_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("plain"); // written as key=value with nothing added
        QTest::newRow("plain") << QStringLiteral("TFrmSchedule") << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("windows path") << QStringLiteral("C:\\Programme\\x\\n.wav") << true;
        QTest::newRow("equals, semicolon, bracket") << QStringLiteral("a=b; c [d] #e") << true;
        QTest::newRow("non-ASCII") << QStringLiteral("Adreßbuch – Ä € 日本 🎂") << true;
        QTest::newRow("inner quotes") << QStringLiteral("say \"hi\"") << true;
        QTest::newRow("starts with ;") << QStringLiteral(";not a comment") << true;
        QTest::newRow("leading blanks") << QStringLiteral("  indented") << false;
        QTest::newRow("trailing blank and tab") << QStringLiteral("x \t") << false;
        QTest::newRow("only blanks") << QStringLiteral("   ") << false;
        QTest::newRow("quoted whole") << QStringLiteral("\"q\"") << false;
        QTest::newRow("lone quote") << QStringLiteral("\"") << false;
        QTest::newRow("line breaks") << QStringLiteral("line 1\nline 2\r\nline 3\n") << false;
        QTest::newRow("backslash and break") << QStringLiteral("C:\\new\n\\\"x\\") << false;
        QTest::newRow("control chars") << QStringLiteral("a\x01"
                                                         "b\x7f"
                                                         "c\td")
                                       << false;
        QTest::newRow("half a UTF-16 pair")
            << (QStringLiteral("a") + QChar(0xd83c) + QStringLiteral("b")) << false;
        QTest::newRow("looks escaped") << QStringLiteral("\"a\\nb\"") << false;
    }
    void valuesReadBackAsWritten() {
        QFETCH(QString, value);
        QFETCH(bool, plain);
        const QString key = QStringLiteral("TFrmQuickNote.QuickNoteMemo_Lines");
        {
            LayoutIni ini(m_path);
            ini.setValue(QStringLiteral("TFrmQuickNote"), key, value);
            ini.setValue(mdi, QStringLiteral("Item0"), value);
            ini.save();
        }
        const QByteArray file = readFile(m_path);
        // Frames the bare line with newlines so a match on part of a longer, encoded line does not
        // count.
        QCOMPARE(file.contains(QByteArray("\n" + (key + QLatin1Char('=') + value).toUtf8() + "\n")), plain);
        // The file must hold exactly five newlines, which proves that breaks inside a value were
        // written without a raw newline. For a new file the expected text is
        // "[TFrmQuickNote]\n<key>=...\n\n[MDI Children]\nItem0=...\n".
        QCOMPARE(file.count('\n'), 5); // two headers, two keys, the blank line between

        const LayoutIni back(m_path);
        QVERIFY(back.problems().isEmpty());
        // The default "missing" tells an absent key apart from the empty value of the "empty" row.
        QCOMPARE(back.value(QStringLiteral("TFrmQuickNote"), key, QStringLiteral("missing")), value);
        QCOMPARE(back.value(mdi, QStringLiteral("Item0"), QStringLiteral("missing")), value);
        // Sections are listed in the order they were first set.
        QCOMPARE(back.sections(), QStringList({QStringLiteral("TFrmQuickNote"), mdi}));
    }

    // The file starts with the UTF-8 byte order mark and uses CRLF line ends. It also has comment
    // lines, blanks around "=" and inside a header, a quoted value with a trailing blank, and a
    // quoted Windows path.
    void readsHandEditedWindowsFile() {
        const QByteArray original = "\xef\xbb\xbf; written by hand\r\n"
                                    "[MDI Children]\r\n"
                                    "Count=2\r\n"
                                    "Item0 = TFrmSchedule \r\n"
                                    "; the launcher too\r\n"
                                    "Item1=TFrmLauncher\r\n"
                                    "\r\n"
                                    "[ TFrmMDIMain ]\r\n"
                                    "Sound=C:\\Programme\\Org\\data.db\r\n"
                                    "Name=\"a b \"\r\n"
                                    "Odd=\"C:\\Programme\\x\"\r\n"
                                    "Flag=true\r\n";
        writeFile(m_path, original);
        LayoutIni ini(m_path);
        // On failure, all reported problems are printed, one per line.
        QVERIFY2(ini.problems().isEmpty(), qPrintable(ini.problems().join(QLatin1Char('\n'))));
        QCOMPARE(ini.intValue(mdi, QStringLiteral("Count"), 0), 2);
        // "Item0 = TFrmSchedule " reads back with the blanks on both sides of the key and the
        // value trimmed.
        QCOMPARE(ini.value(mdi, QStringLiteral("Item0")), QStringLiteral("TFrmSchedule"));
        QCOMPARE(ini.keys(mdi),
                 QStringList({QStringLiteral("Count"), QStringLiteral("Item0"), QStringLiteral("Item1")}));
        QCOMPARE(ini.value(QStringLiteral("TFrmMDIMain"), QStringLiteral("Sound")),
                 QStringLiteral("C:\\Programme\\Org\\data.db"));
        QCOMPARE(ini.value(QStringLiteral("TFrmMDIMain"), QStringLiteral("Name")), QStringLiteral("a b "));
        // Quotes around the whole value are removed, and its backslashes are not taken as escapes.
        QCOMPARE(ini.value(QStringLiteral("TFrmMDIMain"), QStringLiteral("Odd")),
                 QStringLiteral("C:\\Programme\\x"));
        QCOMPARE(ini.boolValue(QStringLiteral("TFrmMDIMain"), QStringLiteral("Flag"), false), true);

        // Names are found without regard to case and keep their first spelling.
        QVERIFY(ini.contains(QStringLiteral("mdi children"), QStringLiteral("ITEM1")));
        // A new key joins the existing section found without regard to case. It is written after
        // the last key of that section, before the blank line.
        ini.setValue(QStringLiteral("MDI CHILDREN"), QStringLiteral("item2"), QStringLiteral("TFrmDiary"));
        ini.setValue(QStringLiteral("TFrmMDIMain"), QStringLiteral("FLAG"), QStringLiteral("0"));
        ini.save();

        const QByteArray saved = readFile(m_path);
        // After saving, the byte order mark is gone, CRLF is kept and comments stay in place. The
        // blanks in "Item0" and in the header are dropped. "Name" stays quoted because of its
        // trailing blank, and "Odd" loses its now needless quotes.
        QCOMPARE(saved, QByteArray("; written by hand\r\n"
                                   "[MDI Children]\r\n"
                                   "Count=2\r\n"
                                   "Item0=TFrmSchedule\r\n"
                                   "; the launcher too\r\n"
                                   "Item1=TFrmLauncher\r\n"
                                   "item2=TFrmDiary\r\n"
                                   "\r\n"
                                   "[TFrmMDIMain]\r\n"
                                   "Sound=C:\\Programme\\Org\\data.db\r\n"
                                   "Name=\"a b \"\r\n"
                                   "Odd=C:\\Programme\\x\r\n"
                                   "Flag=0\r\n"));
    }

    // Each problem string starts with "line N" before a colon, and the test compares only that
    // part. "items" lists the values expected for Item0, Item1 and so on.
    void damagedFileReadsWhatIsIntact_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("problemLines");
        QTest::addColumn<QStringList>("items"); // Item0.. of [MDI Children] that must read back
        // A last line without a newline is still read, even when its value is cut short.
        QTest::newRow("cut inside last value")
            << QByteArray("[MDI Children]\nCount=2\nItem0=TFrmSchedule\nItem1=TFrmLaun") << QStringList()
            << QStringList({QStringLiteral("TFrmSchedule"), QStringLiteral("TFrmLaun")});
        // An unclosed quote is not an error: the value is kept as written, with the backslash and
        // n as two characters.
        QTest::newRow("cut inside quoted value")
            << QByteArray("[MDI Children]\nItem0=TFrmDiary\nItem1=\"two\\nli") << QStringList()
            << QStringList({QStringLiteral("TFrmDiary"), QStringLiteral("\"two\\nli")});
        QTest::newRow("cut inside header")
            << QByteArray("[MDI Children]\nItem0=TFrmDiary\n[TFrmSched")
            << QStringList({QStringLiteral("line 3")}) << QStringList({QStringLiteral("TFrmDiary")});
        QTest::newRow("keys under a broken header are skipped")
            << QByteArray("[TFrmSched\nItem0=wrong\n[MDI Children]\nItem0=TFrmSchedule\n")
            << QStringList({QStringLiteral("line 1"), QStringLiteral("line 2")})
            << QStringList({QStringLiteral("TFrmSchedule")});
        // The four problems are a key before any section, control bytes, a line without "=", and
        // an empty key. The header and the good key are read.
        QTest::newRow("garbage and a key before any section")
            << QByteArray(
                   "Item0=orphan\n\x01\x02 binary\n[MDI Children]\nno equals sign\nItem0=TFrmLauncher\n=x\n")
            << QStringList({QStringLiteral("line 1"), QStringLiteral("line 2"), QStringLiteral("line 4"),
                            QStringLiteral("line 6")})
            << QStringList({QStringLiteral("TFrmLauncher")});
        QTest::newRow("repeated key and section")
            << QByteArray(
                   "[MDI Children]\nItem0=first\n[Other]\nx=1\n[MDI Children]\nItem0=second\nItem1=more\n")
            << QStringList({QStringLiteral("line 6")})
            << QStringList({QStringLiteral("first"), QStringLiteral("more")});
    }
    void damagedFileReadsWhatIsIntact() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, problemLines);
        QFETCH(QStringList, items);
        writeFile(m_path, content);
        LayoutIni ini(m_path);
        QStringList seen;
        for (const QString& p : ini.problems())
            seen.append(p.section(QLatin1Char(':'), 0, 0));
        QCOMPARE(seen, problemLines);
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(ini.value(mdi, QStringLiteral("Item%1").arg(i)), items[i]);
        // Exactly items.size() items exist, with nothing beyond them.
        QVERIFY(!ini.contains(mdi, QStringLiteral("Item%1").arg(items.size())));

        // Saving keeps every line it could not read, so nothing typed by hand is lost.
        ini.setValue(mdi, QStringLiteral("Count"), QString::number(items.size()));
        ini.save();
        const LayoutIni again(m_path);
        // The unreadable lines come back as the same number of problems after a save, which shows
        // they were written out unchanged.
        QCOMPARE(again.problems().size(), problemLines.size());
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(again.value(mdi, QStringLiteral("Item%1").arg(i)), items[i]);
    }

    void oldCodePageFileReads() {
        // The literal is split because "b" is a hex digit and would otherwise become part of the
        // \x escape. These bytes are not valid UTF-8, and the expected text below shows them read
        // as Windows-1252.
        writeFile(m_path, "[TFrmQuickNote]\nTFrmQuickNote.QuickNoteMemo_Lines=Adre\xdf"
                          "buch \xc4\n");
        const LayoutIni ini(m_path);
        QCOMPARE(
            ini.value(QStringLiteral("TFrmQuickNote"), QStringLiteral("TFrmQuickNote.QuickNoteMemo_Lines")),
            QStringLiteral("Adreßbuch Ä"));
    }

    // Each line is decoded alone: one line in the old code page beside UTF-8 lines is read as
    // Windows-1252, the others as UTF-8, and saving writes all of them as UTF-8.
    void mixedEncodingsReadLineByLine() {
        const QByteArray utf8Line = QStringLiteral("Name=Müller €").toUtf8();
        writeFile(m_path, "[Names]\n" + utf8Line +
                              "\n"
                              "Old=M\xfcller \x80\r\n" // Latin-1 letters and the Windows euro sign
                              "; Kommentar \xe4\x81\n"   // 0x81 has no Windows-1252 character
                              "Next=Stra\xc3\x9f" "e\n");
        const QStringList expected = {QStringLiteral("Müller €"), QStringLiteral("Müller €"),
                                      QStringLiteral("Straße")};
        const QStringList keys = {QStringLiteral("Name"), QStringLiteral("Old"), QStringLiteral("Next")};
        const auto values = [&](const LayoutIni& ini) {
            QStringList found;
            for (const QString& key : keys)
                found.append(ini.value(QStringLiteral("Names"), key));
            return found;
        };
        LayoutIni ini(m_path);
        QCOMPARE(values(ini), expected);

        ini.setValue(QStringLiteral("Names"), QStringLiteral("Added"), QStringLiteral("€"));
        ini.save();
        const QByteArray saved = readFile(m_path);
        // A strict decoder flags any invalid UTF-8, proving that every line, including the old
        // code-page ones, was written as UTF-8.
        QStringDecoder strict(QStringDecoder::Utf8);
        const QString text = strict(saved);
        QVERIFY2(!strict.hasError(), saved.constData());
        QVERIFY(saved.contains(utf8Line));
        QVERIFY(text.contains(QStringLiteral("Old=Müller €")));
        QVERIFY(text.contains(QStringLiteral("; Kommentar ä") + QChar(0x81)));

        LayoutIni again(m_path);
        QCOMPARE(values(again), expected);
        QCOMPARE(again.value(QStringLiteral("Names"), QStringLiteral("Added")), QStringLiteral("€"));
        again.save();
        // A second read and save must give identical bytes, so decoding and writing reach a fixed
        // point after one pass.
        QCOMPARE(readFile(m_path), saved); // read back and saved again, nothing changes
    }

    // The layout names the user's windows and holds the Quick Note text: it is the user's alone,
    // also when an earlier version left it readable by all.
    void savedFileIsPrivate_data() {
        // Modes are octal; 0644 stands for a file left readable by group and others.
        QTest::addColumn<int>("existingMode"); // -1: no file yet
        QTest::newRow("new file") << -1;
        QTest::newRow("earlier file readable by all") << 0644;
    }
    void savedFileIsPrivate() {
        QFETCH(int, existingMode);
        // A 022 mask clears only group and other write bits, so the 0600 checked below must come
        // from save itself.
        const UmaskScope usualUmask(022);
        if (existingMode != -1) {
            writeFile(m_path, "[Old]\nKey=old\n");
            // The file already exists with wider permissions, so save has to narrow them on
            // replacement, not only when it creates a file.
            QVERIFY(::chmod(QFile::encodeName(m_path).constData(), mode_t(existingMode)) == 0);
        }
        LayoutIni ini(m_path);
        ini.setValue(QStringLiteral("Old"), QStringLiteral("Key"), QStringLiteral("new"));
        ini.save();
        QCOMPARE(permissionBits(m_path), 0600);
    }

    void editsKeepOrderAndSections() {
        LayoutIni ini(m_path);
        QVERIFY(!ini.hasSection(mdi));
        ini.setIntValue(mdi, QStringLiteral("Count"), 3);
        ini.setValue(mdi, QStringLiteral("Item0"), QStringLiteral("a"));
        ini.setBoolValue(QStringLiteral("TFrmDiary"), QStringLiteral("Visible"), true);
        ini.setValue(mdi, QStringLiteral("Item1"), QStringLiteral("b"));
        // Overwriting Item0 keeps its place ahead of Item1.
        ini.setValue(mdi, QStringLiteral("Item0"), QStringLiteral("c"));
        QCOMPARE(ini.keys(mdi),
                 QStringList({QStringLiteral("Count"), QStringLiteral("Item0"), QStringLiteral("Item1")}));
        QCOMPARE(ini.intValue(mdi, QStringLiteral("Count"), 0), 3);
        // "c" is not a number, so the default comes back.
        QCOMPARE(ini.intValue(mdi, QStringLiteral("Item0"), -1), -1);
        QCOMPARE(ini.boolValue(QStringLiteral("TFrmDiary"), QStringLiteral("Visible"), false), true);
        QCOMPARE(ini.boolValue(QStringLiteral("TFrmDiary"), QStringLiteral("Missing"), true), true);
        // Removal matches the key without regard to case.
        ini.removeKey(mdi, QStringLiteral("ITEM0"));
        QCOMPARE(ini.keys(mdi), QStringList({QStringLiteral("Count"), QStringLiteral("Item1")}));
        // The whole section goes, keys and all, so later reads fall back to the default.
        ini.eraseSection(mdi);
        QVERIFY(!ini.hasSection(mdi));
        QCOMPARE(ini.value(mdi, QStringLiteral("Item1"), QStringLiteral("gone")), QStringLiteral("gone"));
        QCOMPARE(ini.sections(), QStringList({QStringLiteral("TFrmDiary")}));
    }

    // Each name here could not be read back as the same key or section. Names may not be empty or
    // contain "=" or a break. Keys may not look like a comment or a header, and blanks at either
    // end would be trimmed on read.
    void unwritableNamesAreRefused_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty key") << mdi << QString();
        QTest::newRow("key with =") << mdi << QStringLiteral("a=b");
        QTest::newRow("key like a comment") << mdi << QStringLiteral(";a");
        QTest::newRow("key like a header") << mdi << QStringLiteral("[a]");
        QTest::newRow("key with break") << mdi << QStringLiteral("a\nb");
        QTest::newRow("key with blank") << mdi << QStringLiteral(" a");
        QTest::newRow("empty section") << QString() << QStringLiteral("a");
        QTest::newRow("section with break") << QStringLiteral("a\r") << QStringLiteral("a");
        QTest::newRow("section with blank") << QStringLiteral("a ") << QStringLiteral("a");
    }
    void unwritableNamesAreRefused() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        LayoutIni ini(m_path);
        QVERIFY_THROWS_EXCEPTION(AppError, ini.setValue(section, key, QStringLiteral("v")));
        // A refused call must not leave the section behind.
        QVERIFY(ini.sections().isEmpty());
    }

    void saveReplacesTheFileAtomically() {
        writeFile(m_path, "[Old]\nKey=old\n");
        // The inode before saving; a changed inode after save shows that a new file was renamed
        // over the path.
        const ino_t before = inodeOf(m_path);
        LayoutIni ini(m_path);
        ini.setValue(QStringLiteral("Old"), QStringLiteral("Key"), QStringLiteral("new"));
        ini.save();
        // Renamed over the old file, not written into it; nothing left beside it.
        QVERIFY(inodeOf(m_path) != before);
        QCOMPARE(readFile(m_path), QByteArray("[Old]\nKey=new\n"));
        // Hidden files are listed too, so a leftover temporary file would fail this check.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("Quillory.ini")}));
    }

    void failuresNameTheFile() {
        const QString missingFolder = m_dir.filePath(QStringLiteral("no/such/Quillory.ini"));
        // Constructing on a path that does not exist is not an error; only save fails.
        LayoutIni ini(missingFolder);
        ini.setValue(mdi, QStringLiteral("Count"), QStringLiteral("0"));
        try {
            ini.save();
            QFAIL("saving into a missing folder succeeded");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(missingFolder), qPrintable(e.message()));
        }

        const QString folder = m_dir.filePath(QStringLiteral("folder.ini"));
        QVERIFY(QDir().mkpath(folder));
        try {
            // The constructor reads the file, so it is the constructor that throws when the path
            // is a folder.
            LayoutIni unreadable(folder);
            QFAIL("a folder was read as a layout file");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(folder), qPrintable(e.message()));
        }
    }
};

// No GUI application object is needed for these tests.
QTEST_GUILESS_MAIN(TestLayoutIni)
#include "tst_layout_ini.moc"

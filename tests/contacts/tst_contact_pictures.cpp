// Contact pictures through the real window: import, post, rename, remove, export, the copy
// found again after the data folder moved, and metafiles shown; age and zodiac sign.
#include "contacts_app.h"
#include "metafile_fixtures.h"
#include "contacts/contact_picture.h"
#include "contacts/general_page.h"
#include "contacts/other_info_page.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The contact field that holds the picture's path, used in most checks below.
const QString picture = u"Picture"_s;

// Returns an empty array when the file cannot be opened, so a missing file reads as no bytes.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fails the current test through QVERIFY if the file cannot be created for writing.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Writes a 40 by 30 image filled with one colour as a JPEG at quality 95 and returns its path. The
// colour only makes the files of different tests differ.
QString writeJpeg(const QTemporaryDir& dir, const QString& name, QColor color) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    image.save(path, "JPEG", 95);
    return path;
}

ContactPicture& pictureOf(TFrmContactManager& w) {
    return *w.generalPage()->picture();
}

// The open-file answer is prepared before Import runs. Decoding does not finish at once, so the
// helper waits until it has ended and the field holds the chosen path. At that point the unposted
// import still points at the user's own file.
void importPicture(ContactsApp& app, const QString& path) {
    app.dialogs.answerOpenFile(path);
    ContactPicture& p = pictureOf(*app.window);
    p.ImportAction->trigger();
    QTRY_VERIFY(!p.isDecoding());
    QTRY_COMPARE(app.window->contacts().text(picture), path);
}

} // namespace

class TestContactPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Import turns the action caption into &Change.... Post copies the source into the data folder
    // under the contact's name with the source's extension, byte for byte. A name change makes a
    // new copy on the next post. Remove then Cancel restores the picture; Remove then Post deletes
    // the copy.
    void importPostRenameRemove() {
        ContactsApp app;
        QTemporaryDir outside;
        const QString source = writeJpeg(outside, u"photo.jpeg"_s, Qt::blue);
        app.addContacts({{{u"FirstName"_s, u"Anne"_s}, {u"SurName"_s, u"Lee"_s}}});
        TFrmContactManager& w = app.open();
        ContactPicture& p = pictureOf(w);
        QCOMPARE(p.ImportAction->text(), u"&Import..."_s);
        QVERIFY(!p.RemoveAction->isEnabled() && !p.ExportAction->isEnabled());

        importPicture(app, source);
        QCOMPARE(w.statusText(), u"Picture imported."_s);
        QCOMPARE(p.ImportAction->text(), u"&Change..."_s);
        w.PostAction->trigger();
        // The copy is named from the first name, a space, the surname and the extension of the
        // imported file.
        const QString copy = app.dataDir() + u"/Anne Lee.jpeg"_s;
        QCOMPARE(w.contacts().text(picture), copy);
        QCOMPARE(readAll(copy), readAll(source)); // the file's own bytes, not a new encoding

        // Renamed: a new copy under the new name, the old one stays.
        typeText(w.generalPage()->FirstNameEdit, u"t"_s);
        w.PostAction->trigger();
        const QString renamed = app.dataDir() + u"/Annet Lee.jpeg"_s;
        QCOMPARE(w.contacts().text(picture), renamed);
        QVERIFY(QFile::exists(renamed) && QFile::exists(copy));

        // Removed and cancelled: nothing changes; removed and posted: the copy goes.
        p.RemoveAction->trigger();
        QCOMPARE(w.statusText(), u"Picture removed."_s);
        QVERIFY(w.contacts().text(picture).isEmpty());
        w.CancelAction->trigger();
        QCOMPARE(w.contacts().text(picture), renamed);
        QVERIFY(QFile::exists(renamed));
        p.RemoveAction->trigger();
        w.PostAction->trigger();
        QVERIFY(w.contacts().text(picture).isEmpty());
        QVERIFY(!QFile::exists(renamed));
        QVERIFY(QFile::exists(source)); // the user's own file is never touched
    }

    // A file chosen and removed again before posting is the user's own: it stays.
    void removingAnUnpostedImportKeepsTheUsersFile() {
        // Neither removing an unposted import nor deleting the record while an import is unposted
        // touches the chosen file.
        ContactsApp app;
        QTemporaryDir outside;
        const QString source = writeJpeg(outside, u"mine.jpg"_s, Qt::green);
        app.addContacts({{{u"FirstName"_s, u"Ödön"_s}}});
        TFrmContactManager& w = app.open();
        importPicture(app, source);
        pictureOf(w).RemoveAction->trigger();
        w.PostAction->trigger();
        QVERIFY(QFile::exists(source));
        importPicture(app, source);
        app.dialogs.answerYes();
        w.DeleteAction->trigger(); // deleting while the import is not posted
        QVERIFY(QFile::exists(source));
    }

    // Once a copy is posted, deleting the contact deletes that copy too.
    void deletingAContactDeletesItsCopy() {
        ContactsApp app;
        QTemporaryDir outside;
        app.addContacts({{{u"FirstName"_s, u"Çağrı"_s}, {u"SurName"_s, u"Yılmaz"_s}}});
        TFrmContactManager& w = app.open();
        importPicture(app, writeJpeg(outside, u"x.jpg"_s, Qt::red));
        w.PostAction->trigger();
        const QString copy = w.contacts().text(picture);
        QVERIFY(QFile::exists(copy));
        app.dialogs.answerYes();
        w.DeleteAction->trigger();
        QVERIFY(!QFile::exists(copy));
    }

    // After the data folder moved, a contact finds its copy under its name; the path is
    // stored once the user stays on the contact, not for every contact passed.
    void copyFoundAgainAfterTheFolderMoved() {
        // Three contacts store paths under a folder that does not exist, and the data folder holds
        // copies for only the first two. Moving to the second contact swaps in the path of its
        // copy and posts it. The third has no copy, so its picture is cleared and the placeholder
        // is shown.
        ContactsApp app;
        QTemporaryDir outside;
        const QString oldFolder = u"/nonexistent/old/Datas"_s;
        app.addContacts({{{u"FirstName"_s, u"Anne"_s}, {u"SurName"_s, u"Lee"_s}, {picture, oldFolder + u"/Anne Lee.jpg"_s}},
                         {{u"FirstName"_s, u"Bo"_s}, {u"SurName"_s, u"Ek"_s}, {picture, oldFolder + u"/Bo Ek.jpg"_s}},
                         {{u"FirstName"_s, u"Cy"_s}, {u"SurName"_s, u"Fox"_s}, {picture, oldFolder + u"/Cy Fox.jpg"_s}}});
        for (const QString& name : {u"Anne Lee.jpg"_s, u"Bo Ek.jpg"_s})
            QVERIFY(QFile::copy(writeJpeg(outside, name, Qt::yellow), app.dataDir() + u'/' + name));
        TFrmContactManager& w = app.open();
        w.contacts().next(); // passing the first contact stores nothing
        // QTRY_COMPARE is used because the copy is looked up after the move, not at the moment of
        // it.
        QTRY_COMPARE(w.contacts().text(picture), app.dataDir() + u"/Bo Ek.jpg"_s);
        QCOMPARE(w.statusText(), u"Inputs have been posted."_s);
        // A newly opened table sits on the first contact, whose stored path is still the old one.
        auto stored = ContactTables::openContacts(app.dataDir());
        QCOMPARE(stored->text(picture), oldFolder + u"/Anne Lee.jpg"_s);
        // Without a copy the picture is cleared.
        w.contacts().next();
        QTRY_VERIFY(w.contacts().text(picture).isEmpty());
        QVERIFY(pictureOf(w).shownPath().endsWith(u"Nopicture.jpg"_s));
    }

    void metafilesShown_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("enhanced metafile") << "square.emf" << MetafileFixtures::emf();
        QTest::newRow("old-style metafile") << "square.wmf" << MetafileFixtures::wmf();
    }
    // Both metafile kinds are imported and shown as an image whose centre pixel must be strongly
    // red (red above 200, green and blue below 80). Posting copies the file's bytes unchanged.
    // Export to a bitmap keeps the shown size; export to a metafile is refused with one report.
    void metafilesShown() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        ContactsApp app;
        QTemporaryDir outside;
        const QString source = outside.filePath(fileName);
        writeAll(source, bytes);
        app.addContacts({{{u"FirstName"_s, u"Meta"_s}, {u"SurName"_s, u"File"_s}}});
        TFrmContactManager& w = app.open();
        importPicture(app, source);
        const QImage shown = pictureOf(w).shownImage();
        QVERIFY(!shown.isNull());
        const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        QVERIFY2(middle.red() > 200 && middle.green() < 80 && middle.blue() < 80, qPrintable(middle.name()));
        w.PostAction->trigger();
        QCOMPARE(readAll(w.contacts().text(picture)), bytes); // stays what it was
        // Waits until no decoding is running before the exports begin.
        QTRY_VERIFY(!pictureOf(w).isDecoding());

        // Exported as a bitmap; as a metafile it cannot be written.
        const QString bitmap = outside.filePath(u"out.bmp"_s);
        app.dialogs.answerSaveFile(bitmap);
        pictureOf(w).ExportAction->trigger();
        QCOMPARE(w.statusText(), u"Picture exported."_s);
        QCOMPARE(QImage(bitmap).size(), shown.size());
        // Picks the metafile kind other than the source's, so this second export always targets a
        // metafile name.
        app.dialogs.answerSaveFile(outside.filePath(fileName.endsWith(u"emf"_s) ? u"out.wmf"_s : u"out.emf"_s));
        pictureOf(w).ExportAction->trigger();
        QVERIFY2(app.actions.reported.size() == 1 &&
                     app.actions.reported.first().contains(u"metafiles can only be read"_s),
                 qPrintable(app.actions.reported.join(u'\n')));
    }

    void ageAndZodiac_data() {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("sign");
        // Today is 06.15.2001.
        QTest::newRow("day before the birthday") << QDate(1980, 6, 16) << "20" << "Gemini";
        QTest::newRow("birthday") << QDate(1980, 6, 15) << "21" << "Gemini";
        QTest::newRow("Pisces") << QDate(1980, 2, 19) << "21" << "Pisces";
        QTest::newRow("not born yet") << QDate(2001, 12, 22) << "" << "Capricorn";
        QTest::newRow("blank") << QDate() << "0" << "";
    }
    // Setting the birth date during an edit updates the age box and the zodiac tooltip straight
    // away. A birth date later than today leaves the age empty but still shows a sign. An invalid
    // QDate counts as blank: age "0" and no sign.
    void ageAndZodiac() {
        QFETCH(QDate, birth);
        QFETCH(QString, age);
        QFETCH(QString, sign);
        ContactsApp app;
        app.addContacts({{{u"FirstName"_s, u"Ἀθηνᾶ"_s}}});
        TFrmContactManager& w = app.open();
        OtherInfoPage& page = *w.findChild<OtherInfoPage*>();
        // Before any date is set, the zodiacCell property reads 0.
        QCOMPARE(page.ZodiacImage->property("zodiacCell").toInt(), 0);
        w.EditAction->trigger();
        w.contacts().setDate(u"BirthDate"_s, birth);
        QCOMPARE(page.AgeEdit->text(), age);
        QCOMPARE(page.ZodiacImage->toolTip(), sign);
    }
};

QTEST_MAIN(TestContactPictures)
#include "tst_contact_pictures.moc"

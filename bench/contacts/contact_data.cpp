/*
 * Builds, once per requested size, a throwaway home whose contacts file holds that many generated
 * contacts, and returns its data folder. Names and cities come from fixed lists in several
 * scripts, drawn by a seeded generator. All rows are written in one transaction, each with a sort
 * key beside its name. Later calls with the same size reuse the home already built.
 */
#include "contact_data.h"

#include "contacts/contact_tables.h"
#include "core/app_folders.h"
#include "core/record_table_collation.h"
#include "core/record_table_db.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace ContactData {
namespace {
const QStringList firstNames = {
    QStringLiteral("Ayşe"),   QStringLiteral("Çağrı"), QStringLiteral("Özlem"),   QStringLiteral("İsmail"),
    QStringLiteral("Jürgen"), QStringLiteral("Grete"), QStringLiteral("Émile"),   QStringLiteral("Chloé"),
    QStringLiteral("José"),   QStringLiteral("Núria"), QStringLiteral("Łukasz"),  QStringLiteral("Zofia"),
    QStringLiteral("Νίκος"),  QStringLiteral("Ελένη"), QStringLiteral("Дмитрий"), QStringLiteral("Анна"),
    QStringLiteral("John"),   QStringLiteral("Mary"),  QStringLiteral("Björn"),   QStringLiteral("Åsa"),
    QStringLiteral("Mehmet"), QStringLiteral("Fatma"), QStringLiteral("Lars"),    QStringLiteral("Søren")};
} // namespace

// Kept outside the unnamed namespace because the header declares it extern, so benchmarks can use
// the same surnames.
const QStringList surnames = {
    QStringLiteral("Öztürk"),       QStringLiteral("Çelik"),    QStringLiteral("Yılmaz"),
    QStringLiteral("Şahin"),        QStringLiteral("Müller"),   QStringLiteral("Schäfer"),
    QStringLiteral("Lefèvre"),      QStringLiteral("Dubois"),   QStringLiteral("García"),
    QStringLiteral("Muñoz"),        QStringLiteral("Wójcik"),   QStringLiteral("Kowalski"),
    QStringLiteral("Παπαδόπουλος"), QStringLiteral("Γεωργίου"), QStringLiteral("Иванов"),
    QStringLiteral("Смирнова"),     QStringLiteral("Smith"),    QStringLiteral("O'Brien"),
    QStringLiteral("Lindqvist"),    QStringLiteral("Ångström"), QStringLiteral("Kaya"),
    QStringLiteral("Demir"),        QStringLiteral("Hansen"),   QStringLiteral("Jørgensen")};
namespace {
const QStringList cities = {QStringLiteral("İstanbul"), QStringLiteral("Çankaya"), QStringLiteral("München"),
                            QStringLiteral("Lyon"),     QStringLiteral("Sevilla"), QStringLiteral("Kraków"),
                            QStringLiteral("Αθήνα"),    QStringLiteral("Москва"),  QStringLiteral("Dublin"),
                            QStringLiteral("Malmö"),    QStringLiteral("Århus"),   QStringLiteral("İzmir")};

} // namespace

// One generated home per size, kept for the whole run.
QString dataFolder(int contacts) {
    // The unique_ptr keeps each QTemporaryDir, and so its folder on disk, alive until the program
    // ends.
    static std::map<int, std::unique_ptr<QTemporaryDir>> homes;
    // On the first request for a size, operator[] adds an empty pointer, which sends the call down
    // the build path.
    auto& dir = homes[contacts];
    if (dir)
        return AppFolders(dir->path() + QLatin1Char('/')).dataDir();
    // The pointer is stored in the map before the build, so a later call with this size takes the
    // early return.
    dir = std::make_unique<QTemporaryDir>();
    const AppFolders folders(dir->path() + QLatin1Char('/'));
    QDir().mkpath(folders.dataDir());
    const QString path = QDir(folders.dataDir()).filePath(ContactTables::contactsFile);
    // The file is created from the schema first, because the connection below opens it in
    // OpenExisting mode.
    ContactTables::contactsSchema().createFile(path);
    // Bulk load in one transaction, keys written as the engine writes them.
    RecordTableDb::Connection db(path, RecordTableDb::Connection::Mode::OpenExisting, 5000);
    RecordTableDb::Transaction transaction(db);
    RecordTableDb::Statement insert(
        db,
        QStringLiteral("INSERT INTO records (SurName, \"SurName~key\", FirstName, \"FirstName~key\", Gender, "
                       "Category, City, Country, Stretch, HomePhone, MobilePhone, EmailAddress1, BirthDate, "
                       "Notes) VALUES (?,?,?,?,?,?,?,?,1,?,?,?,?,?)"));
    // The fixed seed gives the same rows on every run. Each row takes five draws, so the rows for
    // a smaller size match the first rows of a larger one.
    QRandomGenerator random(4242);
    for (int i = 0; i < contacts; ++i) {
        // Appending 0 to 999 spreads 24 surnames over many values, for example "Kaya417".
        const QString surname =
            surnames.at(random.bounded(surnames.size())) + QString::number(random.bounded(1000));
        const QString first = firstNames.at(random.bounded(firstNames.size()));
        // The name and its RecordTableCollation sort key are bound to the column pair together, so
        // the two never disagree.
        insert.bind(1, surname).bind(2, RecordTableCollation::sortKey(surname));
        insert.bind(3, first).bind(4, RecordTableCollation::sortKey(first));
        insert.bind(5, random.bounded(2) ? QStringLiteral("Male") : QStringLiteral("Female"));
        insert.bind(6, QStringLiteral("Friends")).bind(7, cities.at(random.bounded(cities.size())));
        insert.bind(8, QStringLiteral("Somewhere")).bind(9, QStringLiteral("+90 312 555 %1").arg(i));
        insert.bind(10, QStringLiteral("+49 170 %1").arg(i))
            .bind(11, QStringLiteral("person%1@example.org").arg(i));
        // The year runs 1950 to 1999, the month 01 to 09 and the day 10 to 19. For example, i = 13
        // gives "1963-05-13".
        insert.bind(12, QStringLiteral("19%1-0%2-1%3").arg(50 + i % 50).arg(1 + i % 9).arg(i % 10));
        insert.bind(13, QStringLiteral("A few words about this contact.")).run();
    }
    // The one commit after the loop writes every row at once.
    transaction.commit();
    ContactTables::ensureDataFolder(folders); // the parameter tables and the placeholder
    return folders.dataDir();
}


} // namespace ContactData

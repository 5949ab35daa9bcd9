/*
 * Runs the contact's picture panel: it decodes the file named by the Picture field on a worker
 * thread, shows it cropped or fitted in a fixed frame, and imports, removes, exports and previews
 * it. beforePost copies the chosen file into the data folder under a name built from the contact,
 * and data-folder copies are deleted when they are replaced, removed or their contact is deleted.
 * Only the last requested path counts, so a decode that finishes for an older request is dropped.
 * When a stored path no longer exists, the copy path is tried, and a copy found while browsing is
 * written back by a single-shot timer.
 */
#include "contact_picture.h"

#include "contact_rules.h"
#include "contact_tables.h"
#include "frm_contact_manager.h"
#include "frm_view_picture.h"
#include "core/app_context.h"
#include "core/app_error.h"
#include "core/app_folders.h"
#include "core/dialogs.h"
#include "widgets/field_binding.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Compared without regard to case against changed field names in attach().
const QString pictureField = QStringLiteral("Picture");
const QString fileFilter = QStringLiteral(
    "All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf);;Jpeg Image File (*.jpg);;Jpeg Image File (*.jpeg);;"
    "Bitmaps (*.bmp);;Icons (*.ico);;Enhanced Metafiles (*.emf);;Metafiles (*.wmf);;All Files (*)");

// Carries back from the worker thread both the full image, used for preview, export and cropping,
// and the frame-sized copy used for Stretch.
struct Decoded {
    PictureDecoder::Result result;
    QImage fitted;
};

// Runs on a worker thread through QtConcurrent::run, so the GUI thread only paints. With
// KeepAspectRatio, an image four times as wide relative to the frame's shape fills the frame's
// width and a quarter of its height.
Decoded decodeForFrame(const QString& path) {
    Decoded decoded{PictureDecoder::decodeFile(path), {}};
    if (!decoded.result.image.isNull())
        decoded.fitted = decoded.result.image.scaled(ContactPicture::FrameWidth, ContactPicture::FrameHeight,
                                                     Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return decoded;
}

// The chosen file's own bytes, so a JPEG keeps its quality and a metafile stays one.
void copyFile(const QString& source, const QString& target) {
    // QSaveFile writes to a temporary file and replaces target only on commit, so a failed copy
    // leaves an existing target intact.
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("The picture \"%1\" cannot be read: %2").arg(source, in.errorString()));
    // A short write counts as a failure by comparison with the source size; without commit, the
    // temporary file is discarded when out is destroyed.
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) != in.size() || !out.commit())
        throw AppError(QStringLiteral("The picture \"%1\" cannot be written: %2").arg(target, out.errorString()));
}

// Compares absolute paths as strings; symbolic links and case differences are not resolved, so
// such paths count as different.
bool samePath(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// The action is added to owner so that its shortcut works, and the window context lets it fire
// while focus is elsewhere in the window.
QAction* pictureAction(QWidget* owner, const char* name, const char* text, const char* hint,
                       QKeySequence key) {
    auto* action = new QAction(QLatin1String(text), owner);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(QLatin1String(hint));
    action->setStatusTip(QLatin1String(hint));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(action);
    return action;
}

// Clicking the button triggers the action, and later changes to the action's text or enabled state
// are copied onto the button; the state at creation is not copied.
QPushButton* actionButton(QAction* action, QWidget* parent, const char* name) {
    auto* button = new QPushButton(action->text(), parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(action->toolTip());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    });
    return button;
}

} // namespace

ContactPicture::ContactPicture(TFrmContactManager& window, QWidget* parent)
    : QGroupBox(QStringLiteral(" Picture "), parent)
    , m_window(window) {
    setObjectName(QStringLiteral("PictureGroup"));
    // Alt+I, Alt+R and Alt+E come from the captions' underlined letters.
    ImportAction = pictureAction(this, "ImportAction", "&Import...", "Add a picture", {});
    RemoveAction = pictureAction(this, "RemoveAction", "&Remove", "Remove the picture", {});
    ExportAction = pictureAction(this, "ExportAction", "&Export...", "Save the picture", {});

    PictureImage = new QLabel(this);
    PictureImage->setObjectName(QStringLiteral("PictureImage"));
    // Fixed to the same size that decodeForFrame scales to and paint crops to.
    PictureImage->setFixedSize(FrameWidth, FrameHeight);
    PictureImage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PictureImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A right click lists the three actions as a context menu.
    PictureImage->setContextMenuPolicy(Qt::ActionsContextMenu);
    PictureImage->addActions({ImportAction, RemoveAction, ExportAction});
    // The filter turns a left click into a preview and a double click on an empty frame into an
    // import.
    PictureImage->installEventFilter(this);

    ImportButton = actionButton(ImportAction, this, "ImportButton");
    StretchBox = new QCheckBox(QStringLiteral("Stretch"), this);
    StretchBox->setObjectName(QStringLiteral("StretchBox"));
    StretchBox->setToolTip(QStringLiteral("Fits the picture into the frame"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(PictureImage, 0, 0, 5, 1);
    layout->addWidget(ImportButton, 0, 1);
    layout->addWidget(actionButton(RemoveAction, this, "RemoveButton"), 1, 1);
    layout->addWidget(actionButton(ExportAction, this, "ExportButton"), 2, 1);
    layout->addWidget(StretchBox, 3, 1);

    // Plain objects that only hold each dialog's last folder in a "directory" property, which
    // starts empty.
    m_importDialog = new QObject(this);
    m_importDialog->setObjectName(QStringLiteral("ImportDialog"));
    m_importDialog->setProperty("directory", QString());
    m_exportDialog = new QObject(this);
    m_exportDialog->setObjectName(QStringLiteral("ExportDialog"));
    m_exportDialog->setProperty("directory", QString());

    // Single-shot, and started again in decoded, so quick moves postpone the write-back and only
    // the last found copy is stored.
    m_storeTimer.setSingleShot(true);
    m_storeTimer.setInterval(StoreFoundCopyAfterMs);
    window.connectGuarded(&m_storeTimer, &QTimer::timeout, [this] { storeFoundCopy(); });
    window.connectGuarded(ImportAction, &QAction::triggered, [this] { importClick(); });
    window.connectGuarded(RemoveAction, &QAction::triggered, [this] { removeClick(); });
    window.connectGuarded(ExportAction, &QAction::triggered, [this] { exportClick(); });
    window.connectGuarded(StretchBox, &QCheckBox::clicked, [this](bool checked) { stretchClick(checked); });
    // Disables Remove, Export and Stretch until attach() displays a record; Import is never
    // disabled here.
    setControls(false, false);
}

ContactPicture::~ContactPicture() = default;

void ContactPicture::attach() {
    // Ties the Stretch box to the contact's Stretch field.
    m_window.binding().bind(StretchBox, QStringLiteral("Stretch"));
    m_window.connectGuarded(&m_window.contacts(), &RecordTable::dataChanged, [this](const QString& field) {
        // Redisplays when a change is reported with an empty field name or for Picture in any
        // case.
        if (field.isEmpty() || field.compare(pictureField, Qt::CaseInsensitive) == 0)
            display();
    });
    m_window.connectGuarded(&m_window.contacts(), &RecordTable::afterCancel, [this] { editEnded(); });
    // Shows the current record's picture at once.
    display();
}

QString ContactPicture::dataDir() const {
    return m_window.appContext().folders.dataDir();
}

QString ContactPicture::placeholderPath() const {
    return QDir(dataDir()).filePath(ContactTables::noPictureFile);
}

// Only a copy this window made may be deleted: a direct child of the data folder that is
// neither a table nor the placeholder. A path still naming the user's own chosen file
// (imported, not yet posted) is never deleted.
bool ContactPicture::insideDataFolder(const QString& path) const {
    // Only files directly in the data folder count; a file in a subfolder is never deleted.
    const QFileInfo info(path);
    if (path.isEmpty() || QDir(info.absolutePath()) != QDir(dataDir()))
        return false;
    const QStringList reserved = {ContactTables::contactsFile,   ContactTables::countriesFile,
                                  ContactTables::citiesFile,     ContactTables::bloodTypesFile,
                                  ContactTables::categoriesFile, ContactTables::interestsFile,
                                  ContactTables::noPictureFile,  QStringLiteral("Entries.dat")};
    return !reserved.contains(info.fileName(), Qt::CaseInsensitive);
}

void ContactPicture::setControls(bool hasPicture, bool hasContacts) {
    // Import is renamed Change when there is a picture but stays enabled; the other controls need
    // both a picture and a contact.
    ImportAction->setText(hasPicture ? QStringLiteral("&Change...") : QStringLiteral("&Import..."));
    RemoveAction->setEnabled(hasPicture && hasContacts);
    ExportAction->setEnabled(hasPicture && hasContacts);
    StretchBox->setEnabled(hasPicture && hasContacts);
    PictureImage->setCursor(hasPicture ? Qt::PointingHandCursor : Qt::ArrowCursor);
    PictureImage->setToolTip(hasPicture ? QStringLiteral("Click here to enlarge") : QString());
}

void ContactPicture::display() {
    RecordTable& contacts = m_window.contacts();
    // Any pending write-back belongs to the record shown before, so it is dropped.
    m_storeTimer.stop();
    // An empty table outside Insert has no record: the placeholder is shown only while browsing,
    // and in other states the frame keeps what it had.
    if (contacts.isEmpty() && contacts.state() != RecordTable::State::Insert) {
        setControls(false, false);
        if (contacts.state() == RecordTable::State::Browse)
            loadPicture(placeholderPath(), Purpose::Show);
        return;
    }
    const QString picture = contacts.text(pictureField);
    // hasContacts is true here, also for a record being inserted into an empty table.
    setControls(!picture.isEmpty(), true);
    if (picture.isEmpty()) {
        loadPicture(placeholderPath(), Purpose::Show);
    } else if (QFileInfo::exists(picture)) {
        loadPicture(picture, Purpose::Show);
    } else {
        // The data folder moved or was restored elsewhere: the copy under the contact's name.
        loadPicture(ContactRules::pictureCopyPath(dataDir(), contacts.text(QStringLiteral("FirstName")),
                                           contacts.text(QStringLiteral("SurName")), picture),
             Purpose::Copy);
    }
}

void ContactPicture::loadPicture(const QString& path, Purpose purpose) {
    // m_wanted is the latest request. A repeated Show of the path already on screen repaints from
    // the cached image without decoding again.
    m_wanted = path;
    if (purpose == Purpose::Show && path == m_shownPath && !m_shown.isNull()) {
        paint();
        Q_EMIT pictureShown();
        return;
    }
    // Counts decodes still in flight.
    ++m_decoding;
    auto* watcher = new QFutureWatcher<Decoded>(this);
    // path and purpose are captured by value, so the handler knows which request it finishes.
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher, path, purpose] {
        --m_decoding;
        watcher->deleteLater();
        const Decoded done = watcher->result();
        if (path != m_wanted)
            return; // the user has moved on
        m_window.guarded([&] { decoded(path, purpose, done.result, done.fitted); });
    });
    watcher->setFuture(QtConcurrent::run(decodeForFrame, path));
}

void ContactPicture::decoded(const QString& path, Purpose purpose, const PictureDecoder::Result& result,
                             const QImage& fitted) {
    RecordTable& contacts = m_window.contacts();
    const bool browsing = contacts.state() == RecordTable::State::Browse;
    // A failed decode is an error for Show and Import; for Copy it means neither the stored file
    // nor its data-folder copy exists.
    if (result.image.isNull()) {
        if (purpose != Purpose::Copy)
            throw AppError(result.error);
        // No copy either: the contact's picture is gone.
        if (browsing) {
            // An empty found copy makes storeFoundCopy clear the Picture field.
            m_foundCopy = QString();
            m_storeTimer.start();
        }
        // Falls back to the placeholder; if the placeholder also fails, that Show raises AppError.
        loadPicture(placeholderPath(), Purpose::Show);
        return;
    }
    m_shown = result.image;
    m_fittedImage = fitted;
    m_shownPath = path;
    paint();
    // The field is rewritten only while browsing, and later by storeFoundCopy, never during an
    // edit.
    if (purpose == Purpose::Copy && browsing) {
        m_foundCopy = path;
        m_storeTimer.start();
    }
    // The field gets the chosen file's absolute path only after the decode succeeds; the file is
    // copied into the data folder only in beforePost.
    if (purpose == Purpose::Import) {
        contacts.edit();
        contacts.setText(pictureField, QFileInfo(path).absoluteFilePath());
        m_window.showStatus(QStringLiteral("Picture imported."));
        setControls(true, true);
    }
    Q_EMIT pictureShown();
}

void ContactPicture::paint() {
    if (m_shown.isNull()) {
        PictureImage->clear();
        return;
    }
    // Stretch shows the prescaled image; otherwise the top-left part of the original that fits.
    // With a 100 by 100 frame, a 300 by 50 image shows its first 100 columns at full height.
    const QImage image =
        m_fitted ? m_fittedImage : m_shown.copy(0, 0, std::min(m_shown.width(), int(FrameWidth)),
                                                std::min(m_shown.height(), int(FrameHeight)));
    PictureImage->setPixmap(QPixmap::fromImage(image));
}

void ContactPicture::storeFoundCopy() {
    RecordTable& contacts = m_window.contacts();
    // Does nothing if the user began editing or the table became empty after the timer started.
    if (contacts.state() != RecordTable::State::Browse || contacts.isEmpty())
        return;
    contacts.edit();
    contacts.setText(pictureField, m_foundCopy);
    contacts.post();
}

// Points the field at a data-folder copy named after the contact, then deletes a copy removed
// during this edit, unless the kept path is that same file, as when the old and new copies share a
// name.
void ContactPicture::beforePost() {
    RecordTable& contacts = m_window.contacts();
    const QString picture = contacts.text(pictureField);
    if (!picture.isEmpty()) {
        const QString target =
            ContactRules::pictureCopyPath(dataDir(), contacts.text(QStringLiteral("FirstName")),
                                          contacts.text(QStringLiteral("SurName")), picture);
        // Copies only when the file is not already the target and still exists; a field that
        // already names the copy is left alone.
        if (!samePath(picture, target) && QFileInfo::exists(picture))
            copyFile(picture, target);
        // If the source is missing and no copy exists, the field keeps its text.
        if (QFileInfo::exists(target))
            contacts.setText(pictureField, target);
    }
    const QString kept = contacts.text(pictureField);
    if (insideDataFolder(m_removedPath) && !samePath(m_removedPath, kept))
        QFile::remove(m_removedPath);
    // Cleared after each post, so the next edit starts with nothing marked for deletion.
    m_removedPath.clear();
}

void ContactPicture::beforeDelete() {
    const QString picture = m_window.contacts().text(pictureField);
    // Only a data-folder copy is deleted; a user's own file named by the field stays.
    if (insideDataFolder(picture))
        QFile::remove(picture);
}

void ContactPicture::importClick() {
    Dialogs& dialogs = m_window.appContext().dialogs;
    const QString path = dialogs.openFileName(&m_window, QStringLiteral("Import File..."),
                                              m_importDialog->property("directory").toString(), fileFilter);
    if (path.isEmpty())
        return;
    // The next import starts in this folder.
    m_importDialog->setProperty("directory", QFileInfo(path).absolutePath());
    // The field changes only once the decode succeeds, in decoded().
    loadPicture(path, Purpose::Import);
}

void ContactPicture::removeClick() {
    RecordTable& contacts = m_window.contacts();
    contacts.edit();
    const QString current = contacts.text(pictureField);
    // Keeps the first removed path unless the current one is a data-folder copy. Example: remove
    // copy A, import file B, remove again: A stays marked, since B is the user's own file.
    if (m_removedPath.isEmpty() || insideDataFolder(current))
        m_removedPath = current;
    contacts.setText(pictureField, QString());
    RemoveAction->setEnabled(false);
    m_window.showStatus(QStringLiteral("Picture removed."));
}

void ContactPicture::exportClick() {
    Dialogs& dialogs = m_window.appContext().dialogs;
    QString path = dialogs.saveFileName(&m_window, QStringLiteral("Export File..."),
                                        m_exportDialog->property("directory").toString(), fileFilter);
    if (path.isEmpty())
        return;
    m_exportDialog->setProperty("directory", QFileInfo(path).absolutePath());
    // A name without a suffix is saved as BMP.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".bmp");
    const QString suffix = QFileInfo(path).suffix();
    // With the same suffix as the shown file its bytes are copied unchanged; any other suffix
    // re-encodes the decoded image.
    if (suffix.compare(QFileInfo(m_shownPath).suffix(), Qt::CaseInsensitive) == 0) {
        copyFile(m_shownPath, path);
    } else {
        // A metafile can only be copied, never written from a decoded image.
        if (PictureDecoder::isMetafile(suffix))
            throw AppError(QStringLiteral("The picture cannot be written as \"%1\": metafiles can only be "
                                          "read. Choose BMP, JPEG or PNG.")
                               .arg(QFileInfo(path).fileName()));
        QSaveFile file(path);
        QImageWriter writer(&file, suffix.toLower().toLatin1());
        // The error text prefers the writer's message and falls back to the file's.
        if (!file.open(QIODevice::WriteOnly) || !writer.write(m_shown) || !file.commit())
            throw AppError(QStringLiteral("The picture \"%1\" cannot be written: %2")
                               .arg(path, writer.error() != QImageWriter::UnknownError ? writer.errorString()
                                                                                       : file.errorString()));
    }
    m_window.showStatus(QStringLiteral("Picture exported."));
}

void ContactPicture::previewClick() {
    RecordTable& contacts = m_window.contacts();
    // There is nothing to enlarge without a contact, a stored picture and a decoded image.
    if (contacts.isEmpty() || contacts.text(pictureField).isEmpty() || m_shown.isNull())
        return;
    // Created once and reused for later previews.
    if (!m_preview)
        m_preview = new TFrmViewPicture(&m_window);
    m_preview->showPicture(m_shown, contacts.text(QStringLiteral("FirstName")) + QLatin1Char(' ') +
                                        contacts.text(QStringLiteral("SurName")));
}

void ContactPicture::stretchClick(bool checked) {
    m_fitted = checked;
    paint();
}

bool ContactPicture::eventFilter(QObject* watched, QEvent* event) {
    const bool click = event->type() == QEvent::MouseButtonRelease;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    // Only left-button releases and double clicks on the frame are handled, and only once the
    // contacts table is open; everything else goes to the base filter.
    if (watched != PictureImage || !(click || doubleClick) ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !m_window.tables().contacts)
        return QGroupBox::eventFilter(watched, event);
    RecordTable& contacts = m_window.contacts();
    const bool hasPicture = !contacts.isEmpty() && !contacts.text(pictureField).isEmpty();
    // A click with a picture opens the preview, and a double click on an empty frame opens import;
    // both consume the event, and other combinations pass through.
    if (click && hasPicture) {
        m_window.guarded([this] { previewClick(); });
        return true;
    }
    if (doubleClick && !hasPicture) {
        m_window.guarded([this] { importClick(); });
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

/*
 * Builds a composite widget: a line edit that takes the stretch of a margin-less row, a browse
 * tool button beside it and, on request, a Test button appended to the same row. Browsing opens
 * the injected Dialogs file picker in the folder of the current text and writes back only a
 * non-empty choice. The Test button emits testRequested with the edit's text and leaves playing
 * the file to whoever listens.
 */
#include "file_lookup.h"

#include "core/dialogs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

FileLookup::Browse FileLookup::soundBrowse() {
    return {u"Choose a sound file..."_s, u"Wave files (*.wav);;All Files (*)"_s};
}

FileLookup::Browse FileLookup::programBrowse() {
    // Programs here carry no extension; the filter keeps the two familiar captions.
    return {u"Specify your e-mail application..."_s, u"Executables (*);;All Files (*)"_s};
}

FileLookup::FileLookup(const QString& name, const Browse& browse, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_browse(browse)
    , m_dialogs(dialogs) {
    setObjectName(name);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(name + u"Edit"_s);
    m_browseButton = new QToolButton(this);
    m_browseButton->setObjectName(name + u"Browse"_s);
    m_browseButton->setText(u"..."_s);
    m_browseButton->setToolTip(u"Browse"_s);
    m_browseButton->setAccessibleName(u"Browse"_s);
    connect(m_browseButton, &QToolButton::clicked, this, &FileLookup::browseClicked);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_edit, 1);
    row->addWidget(m_browseButton);
}

QString FileLookup::text() const {
    return m_edit->text();
}

void FileLookup::setText(const QString& text) {
    m_edit->setText(text);
}

QPushButton* FileLookup::addTestButton(const QString& testButtonName) {
    auto* test = new QPushButton(u"Test"_s, this);
    test->setObjectName(testButtonName);
    test->setAutoDefault(false);
    // The text is read when the button is clicked, not when the button is added, so later edits
    // are what gets tested.
    connect(test, &QPushButton::clicked, this, [this] { Q_EMIT testRequested(text()); });
    // layout() is the row made in the constructor, so the Test button lands after the browse
    // button; each call adds another button.
    layout()->addWidget(test);
    return test;
}

void FileLookup::browseClicked() {
    const QString current = text();
    // An empty edit passes an empty folder; otherwise the folder of the named file is used, e.g.
    // /home/a/bell.wav gives /home/a, whether or not the file exists.
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    const QString chosen = m_dialogs.openFileName(window(), m_browse.title, folder, m_browse.filter);
    // An empty result leaves the typed name as it was.
    if (!chosen.isEmpty())
        setText(chosen);
}

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The layout file "Quillory.ini": sections of keys, names kept exactly as given
// ("MDI Children", "TFrmQuickNote.QuickNoteMemo_Lines"), values read back exactly as
// written. Changes stay in memory until save(), which replaces the file atomically.
//
// Names are looked up without regard to case, as Windows INI files are. Plain values are
// written as they are (C:\Programme\x stays so); a value that would not survive a plain
// line (leading or trailing blanks, a leading quote, line breaks, control characters) is
// written quoted with backslash escapes. Comments and blank lines of a hand-edited file,
// and its CRLF line ends, are kept when the file is saved again. The file is written in
// UTF-8; a line an old version wrote in the Windows code page (not valid UTF-8) reads as
// Windows-1252, the rest of the file still as UTF-8.
class LayoutIni {
public:
    // Reads the file when it exists. A file that cannot be read raises AppError. Lines that
    // cannot be understood (a cut-short section header, text without "=") are skipped and
    // listed in problems(); they are written back unchanged, and the rest reads normally.
    explicit LayoutIni(const QString& path);

    QString path() const { return m_path; }
    // "line N: what is wrong" for every line the reader skipped.
    QStringList problems() const { return m_problems; }

    bool hasSection(const QString& section) const;
    bool contains(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    int intValue(const QString& section, const QString& key, int fallback) const;
    bool boolValue(const QString& section, const QString& key, bool fallback) const;

    // Raise AppError for a name that cannot be written as an INI line (empty, with a line
    // break or surrounding blanks; a key with "=" or starting like a comment or section).
    void setValue(const QString& section, const QString& key, const QString& value);
    void setIntValue(const QString& section, const QString& key, int value);
    void setBoolValue(const QString& section, const QString& key, bool value);
    void removeKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Reads the file again, dropping what was changed in memory (after the file was put back
    // by a restore). Raises AppError as the constructor does, leaving the contents as they were.
    void reload();

    // Writes beside the file, flushes, renames over it. Raises AppError on failure, leaving
    // the old file as it was.
    void save();

private:
    // A line with an empty key is kept verbatim in value: a comment, a blank line or a line
    // the reader could not understand.
    struct Entry {
        QString key;
        QString value;
    };
    // The lines before the first header form a section with a null name; a section whose
    // header could not be read is not readable and is only written back.
    struct Section {
        QString name;
        QList<Entry> entries;
        bool readable = true;
    };
    static bool isBlankLine(const Entry& entry);
    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    void parse(const QString& text);
    QString compose() const;

    QString m_path;
    QList<Section> m_sections;
    QStringList m_problems;
    bool m_crlf = false;
};

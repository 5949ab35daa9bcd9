#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The layout file "Quillory.ini": sections of keys, names kept exactly as given
// ("MDI Children", "TFrmQuickNote.QuickNoteMemo_Lines"), values read back exactly as
// written. Changes stay in memory until save(), which replaces the file atomically.
class LayoutIni {
public:
    // Reads the file when it exists. A file that cannot be read raises AppError.
    explicit LayoutIni(const QString& path);

    QString path() const { return m_path; }

    bool hasSection(const QString& section) const;
    bool contains(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    int intValue(const QString& section, const QString& key, int fallback) const;
    bool boolValue(const QString& section, const QString& key, bool fallback) const;

    void setValue(const QString& section, const QString& key, const QString& value);
    void setIntValue(const QString& section, const QString& key, int value);
    void setBoolValue(const QString& section, const QString& key, bool value);
    void removeKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Writes beside the file, flushes, renames over it. Raises AppError on failure, leaving
    // the old file as it was.
    void save();

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;

    QString m_path;
    QList<Section> m_sections;
};

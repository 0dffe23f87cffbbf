#pragma once
// An ordered INI file in memory: sections and keys keep their file order, names compare
// without regard to case, the text is UTF-8. Keys and values are escaped on writing so that
// any string (a path with "=", "[", ";", "%", line breaks or edge blanks) reads back the same;
// see docs/configuration.md for the escaping.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class IniFile {
public:
    enum class LoadStatus { Loaded, Missing, Unreadable };

    // Anything beyond this many bytes of a file is ignored as garbage.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    IniFile() = default;

    // Reads the file at path (which also becomes the flush target). A missing or unreadable
    // file leaves the object empty.
    LoadStatus load(const QString& path);
    // Replaces the contents with the parsed text; lines that are no section or entry are dropped.
    void parse(const QByteArray& bytes);
    QByteArray serialize() const;

    const QString& path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }
    bool isModified() const { return modified_; }

    // Writes the file (temporary file + rename) when something changed since loading or the
    // last flush. On failure returns false and fills error. A link is written through only to
    // a regular file; anything else at the path (a device, a pipe, a folder, a link to one of
    // them or to nothing) is left alone, which is said on standard error and is no failure.
    bool flush(QString* error = nullptr);

    QString readString(const QString& section, const QString& key,
                       const QString& fallback = QString()) const;
    // Decimal text; anything else gives the fallback.
    int readInt(const QString& section, const QString& key, int fallback) const;
    // An integer, any non-zero value being true.
    bool readBool(const QString& section, const QString& key, bool fallback) const;

    // Replaces the first key of that name or appends it; creates the section when missing.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInt(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    // Appends an entry without looking for an existing key: for sections whose keys are data
    // (folders, masks) and may differ only in case or repeat.
    void appendEntry(const QString& section, const QString& key, const QString& value);

    // The keys of a section in file order (empty when the section is missing).
    QStringList keys(const QString& section) const;
    QStringList sections() const;
    bool sectionExists(const QString& section) const;
    void eraseSection(const QString& section);

    static QString escapeKey(const QString& text);
    static QString escapeValue(const QString& text);
    static QString unescape(const QString& text);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    Section& sectionFor(const QString& name);
    const Entry* findEntry(const QString& section, const QString& key) const;

    QString path_;
    std::vector<Section> sections_;
    bool modified_ = false;
};

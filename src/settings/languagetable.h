#pragma once
// The numbered interface texts of one language file (HUN.lng or EN.lng). Windows that find
// the table loaded take their texts from it by line number; otherwise they keep their
// designed Hungarian texts, and the few texts with a built-in value take that value.
#include <QByteArray>
#include <QString>
#include <QStringList>

class LanguageTable {
public:
    static constexpr int LineCount = 206;
    // Larger files cannot be language files; they are not read at all.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    LanguageTable();

    // "EN.lng" or "HUN.lng".
    static QString fileName(bool english);
    // Where the language files are looked for, in order: the program's folder, then
    // ../share/tandrel beside it.
    static QStringList searchFolders(const QString& programFolder);
    // The first existing language file of the language in the search folders, or empty.
    static QString findFile(const QString& programFolder, bool english);

    // Reads the language's file. A missing or unreadable file, or one that does not have
    // exactly LineCount lines, leaves the table unloaded with the built-in defaults.
    bool load(const QString& programFolder, bool english);
    bool loadFile(const QString& path, bool english);
    // Same from the file's bytes (encoding by byte-order mark, else UTF-8, else Windows-1250).
    bool loadBytes(const QByteArray& bytes, bool english);
    void clear();

    bool isLoaded() const { return loaded_; }
    // Why the last load left the table unloaded: the file and the system's message (or the
    // line count it had), for the user; empty after a successful load.
    const QString& loadError() const { return loadError_; }
    bool isEnglish() const { return english_; }
    // Text n of the loaded table; when none is loaded, the built-in value (empty for most).
    QString text(int n) const;
    static QString builtIn(int n);

    // The two pieces around the figures of the free-space label:
    // "<drive>  <free> KB " + before + "<total> KB " + after.
    const QString& freeSpaceBefore() const { return freeBefore_; }
    const QString& freeSpaceAfter() const { return freeAfter_; }

    // Lines as a language file counts them: CR LF, LF or CR end a line; a final line break
    // does not begin another line.
    static QStringList splitLines(const QString& text);

private:
    void setBuiltInPieces();

    QStringList lines_;
    bool loaded_ = false;
    bool english_ = false;
    QString loadError_;
    QString freeBefore_;
    QString freeAfter_;
};

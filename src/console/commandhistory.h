#pragma once
// The command line's history: the commands run from the command-line box, newest first, each
// once, at most Limit of them; Ctrl+E and Ctrl+X walk it. It is kept across starts in a file of
// its own in the configuration folder, one command a line, newest first, written whenever a
// command runs: a crash or a kill keeps what was typed, and commands (which may hold a
// password) stay out of the configuration file, which is written only at exit. The file is
// created readable by its owner only.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace console {

class CommandHistory {
public:
    static constexpr int Limit = 100;
    // The file in the configuration folder.
    static constexpr const char* FileName = "commandline-history.txt";
    // A file larger than this is none of ours: it is not read.
    static constexpr qint64 FileLimit = 1024 * 1024;

    // Newest first.
    const QStringList& entries() const { return entries_; }

    // A command was run: it goes to the front (once; an equal older entry goes), the oldest
    // beyond Limit drop off, and a walk starts anew. Blank commands are not kept.
    void add(const QString& command);
    // Entries read from the file, after the ones of this session (which are newer).
    void merge(const QStringList& older);

    // Ctrl+E: the next older entry, remembering current (the text the box held) on the first
    // step, which goes past the newest entry when the box holds it still (it ran just now);
    // nothing when there is no older one.
    std::optional<QString> older(const QString& current);
    // Ctrl+X: the next newer entry, and after the newest the text the box held before the walk;
    // nothing when no walk is under way.
    std::optional<QString> newer();
    // The box's text was edited or run: the next Ctrl+E starts at the newest entry again.
    void endWalk() { position_ = -1; }

    // The file's form and back: one command a line (lines end with LF), newest first; blank
    // lines, and lines beyond Limit, are left out. Invalid UTF-8 is replaced.
    static QByteArray toBytes(const QStringList& entries);
    static QStringList fromBytes(const QByteArray& bytes);
    // The file's entries; nothing when it is missing, not a regular file, too large or unreadable.
    static QStringList load(const QString& path);
    // Writes the entries, replacing the file as a whole, mode 0600. Returns 0 or an errno value.
    static int save(const QString& path, const QStringList& entries);

private:
    QStringList entries_;
    int position_ = -1; // the entry shown by the walk; -1 when none
    QString draft_;     // the text before the walk
};

} // namespace console

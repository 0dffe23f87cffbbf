/*
 * Keeps a newest-first list of commands with a walk position in it, and turns such a list into
 * file bytes and back. The walk is an index: older() raises it, newer() lowers it, and -1 means
 * the text set aside in draft_. add() reorders the list and so ends the walk first, while merge()
 * only appends, which leaves a running walk's index valid. The static functions touch no member:
 * load() feeds fromBytes() and save() writes what toBytes() returns.
 */
#include "console/commandhistory.h"

#include "platform/ownfile.h"
#include "platform/path.h"
#include "platform/replacementfile.h"

namespace console {

void CommandHistory::add(const QString& command) {
    endWalk();
    if (command.trimmed().isEmpty()) {
        return;
    }
    entries_.removeAll(command);
    entries_.prepend(command);
    while (entries_.size() > Limit) {
        entries_.removeLast();
    }
}

void CommandHistory::merge(const QStringList& older) {
    for (const QString& command : older) {
        if (entries_.size() >= Limit) {
            break;
        }
        if (!command.trimmed().isEmpty() && !entries_.contains(command)) {
            entries_.append(command);
        }
    }
}

std::optional<QString> CommandHistory::older(const QString& current) {
    // This also covers the empty list (0 >= 0), and it comes before draft_ is set, so a refused
    // step changes nothing.
    if (position_ + 1 >= entries_.size()) {
        return std::nullopt;
    }
    if (position_ < 0) {
        // With entries "ls", "pwd" and "ls" in the box, the position goes from -1 to 0 and then 1,
        // giving "pwd"; any other text in the box gives "ls".
        draft_ = current;
        // The command just run stays in the box: the first step goes past it.
        if (entries_.size() > 1 && entries_.front() == current) {
            position_ = 0;
        }
    }
    ++position_;
    return entries_[position_];
}

std::optional<QString> CommandHistory::newer() {
    if (position_ < 0) {
        return std::nullopt;
    }
    --position_;
    return position_ < 0 ? draft_ : entries_[position_];
}

QByteArray CommandHistory::toBytes(const QStringList& entries) {
    QByteArray bytes;
    for (const QString& command : entries) {
        QString line = command;
        // A command is one line; the box cannot hold a line break, a file written by hand can.
        line.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        bytes += line.toUtf8() + '\n';
    }
    return bytes;
}

QStringList CommandHistory::fromBytes(const QByteArray& bytes) {
    QStringList entries;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        QString command = line;
        if (command.endsWith(QLatin1Char('\r'))) {
            command.chop(1);
        }
        // The newest line comes first in the file, so of equal lines the newest is the one kept.
        if (command.trimmed().isEmpty() || entries.contains(command)) {
            continue;
        }
        entries << command;
        if (entries.size() >= Limit) {
            break;
        }
    }
    return entries;
}

QStringList CommandHistory::load(const QString& path) {
    const platform::OwnFile::Result read = platform::OwnFile::read(path, FileLimit);
    return read.ok() ? fromBytes(read.bytes) : QStringList();
}

int CommandHistory::save(const QString& path, const QStringList& entries) {
    platform::ReplacementFile file;
    if (const int error = file.create(platform::Path::fromString(path), 0600)) {
        return error;
    }
    if (const int error = file.write(toBytes(entries))) {
        return error;
    }
    return file.commit();
}

} // namespace console

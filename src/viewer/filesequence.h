#pragma once
// The files of the panel the viewer was opened from, in the panel's order, and which of them
// the viewer shows: N (next) and P (previous) step through them, without wrapping around.
#include <QString>
#include <QStringList>
#include <optional>

namespace viewer {

class FileSequence {
public:
    FileSequence() = default;
    // files: full paths in the panel's order; current: the one shown (not among them: the
    // sequence is empty but for it).
    FileSequence(QStringList files, const QString& current);

    const QString& current() const { return current_; }
    bool hasNext() const { return index_ >= 0 && index_ + 1 < files_.size(); }
    bool hasPrevious() const { return index_ > 0; }
    // Steps on and returns the file now current; nothing at the end.
    std::optional<QString> next();
    std::optional<QString> previous();

private:
    QStringList files_;
    qsizetype index_ = -1;
    QString current_;
};

} // namespace viewer

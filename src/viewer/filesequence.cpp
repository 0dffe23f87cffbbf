#include "viewer/filesequence.h"

namespace viewer {

FileSequence::FileSequence(QStringList files, const QString& current)
    : files_(std::move(files)), index_(files_.indexOf(current)), current_(current) {}

std::optional<QString> FileSequence::next() {
    if (!hasNext()) {
        return std::nullopt;
    }
    current_ = files_[++index_];
    return current_;
}

std::optional<QString> FileSequence::previous() {
    if (!hasPrevious()) {
        return std::nullopt;
    }
    current_ = files_[--index_];
    return current_;
}

} // namespace viewer

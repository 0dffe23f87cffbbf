#pragma once
// A file-name pattern as the MIME database writes them ("README*", "*.[1-9]", "*~"): "*" any
// run of characters, "?" one character, "[...]" one of a set ("[a-z]" ranges, "[!...]" or
// "[^...]" none of it). The whole name must match; letters match without regard to case.
#include <QString>
#include <QStringView>

namespace platform {

class GlobPattern {
public:
    explicit GlobPattern(const QString& pattern);

    bool matches(QStringView name) const;

private:
    // Whether c is in the set that starts at pattern_[at] ('['); end becomes the position
    // after its ']'. A '[' without a closing ']' stands for itself.
    bool inSet(qsizetype at, QChar c, qsizetype& end) const;

    QString pattern_; // case-folded
    QString prefix_;  // the letters before the first wildcard, case-folded
    QString suffix_;  // the letters after the last wildcard, case-folded
};

} // namespace platform

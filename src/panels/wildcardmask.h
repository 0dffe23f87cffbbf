#pragma once
// File masks with "*" and "?", matched against names without regard to case.
#include <QByteArray>
#include <QString>

class WildcardMask {
public:
    explicit WildcardMask(const QString& mask);

    bool matches(const char* utf8Name) const;
    bool matchesAll() const { return all_; }

private:
    QByteArray pattern_; // folded to lower case
    bool all_ = false;
};

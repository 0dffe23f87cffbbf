/*
 * Matches a whole name against a pattern of '*', '?' and bracket sets, ignoring case. The
 * constructor folds the pattern once and cuts out the plain text at both ends, which matches()
 * compares before it walks the two strings. The walk asks inSet about each bracket and goes back
 * to the last '*' on a mismatch.
 */
#include "platform/globpattern.h"

namespace platform {

namespace {

bool isWildcard(QChar c) {
    return c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[');
}

} // namespace

GlobPattern::GlobPattern(const QString& pattern) : pattern_(pattern.toCaseFolded()) {
    qsizetype first = 0;
    while (first < pattern_.size() && !isWildcard(pattern_[first])) {
        ++first;
    }
    prefix_ = pattern_.left(first);
    if (first < pattern_.size()) {
        qsizetype last = pattern_.size();
        // Stopping at ']' keeps a set's members out of the suffix: "x[ab]" must not require names
        // ending in "ab]".
        while (last > first && !isWildcard(pattern_[last - 1]) &&
               pattern_[last - 1] != QLatin1Char(']')) {
            --last;
        }
        suffix_ = pattern_.mid(last);
    }
}

// at is the index of the '['; end receives the index where the pattern goes on.
bool GlobPattern::inSet(qsizetype at, QChar c, qsizetype& end) const {
    qsizetype i = at + 1;
    const bool negated =
        i < pattern_.size() && (pattern_[i] == QLatin1Char('!') || pattern_[i] == QLatin1Char('^'));
    if (negated) {
        ++i;
    }
    const qsizetype firstMember = i;
    bool found = false;
    // A ']' right after the opening stands for itself.
    while (i < pattern_.size() && (pattern_[i] != QLatin1Char(']') || i == firstMember)) {
        const QChar low = pattern_[i];
        // A '-' just before the closing ']' is no range, so "[a-]" takes 'a' or '-'.
        if (i + 2 < pattern_.size() && pattern_[i + 1] == QLatin1Char('-') &&
            pattern_[i + 2] != QLatin1Char(']')) {
            found = found || (c >= low && c <= pattern_[i + 2]);
            i += 3;
        } else {
            found = found || c == low;
            ++i;
        }
    }
    // Without a closing ']' the '[' is an ordinary character, and what follows it is matched as
    // usual.
    if (i >= pattern_.size()) {
        end = at + 1;
        return c == QLatin1Char('[');
    }
    end = i + 1;
    return found != negated;
}

bool GlobPattern::matches(QStringView name) const {
    // Most names fail on the letters before or after the wildcards.
    if (!name.startsWith(prefix_, Qt::CaseInsensitive) ||
        !name.endsWith(suffix_, Qt::CaseInsensitive)) {
        return false;
    }
    // The walk starts from the beginning because prefix and suffix may overlap: "ab" passes both
    // checks for "ab*b" but fails here.
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starP = -1; // where the pattern goes on after the last '*'
    qsizetype starN = 0;  // where that '*' stopped taking characters
    while (n < name.size()) {
        const QChar letter = name[n].toCaseFolded();
        if (p < pattern_.size()) {
            const QChar c = pattern_[p];
            if (c == QLatin1Char('*')) {
                starP = ++p;
                starN = n;
                continue;
            }
            qsizetype next = p + 1;
            if (c == QLatin1Char('?') ||
                (c == QLatin1Char('[') ? inSet(p, letter, next) : c == letter)) {
                p = next;
                ++n;
                continue;
            }
        }
        if (starP < 0) {
            return false;
        }
        // The last '*' takes one more character.
        p = starP;
        // For "*ab" and "aab" the second 'a' fails against 'b', so the '*' takes the first 'a' and
        // "ab" then fits.
        n = ++starN;
    }
    // A '*' may stand for nothing, so "a*" matches "a".
    while (p < pattern_.size() && pattern_[p] == QLatin1Char('*')) {
        ++p;
    }
    return p == pattern_.size();
}

} // namespace platform

#pragma once
// The name masks of the file search: "*" any run of characters, "?" one character, letters
// without regard to case. A mask is taken verbatim: blanks count, and an empty mask matches
// nothing.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class SearchMask {
public:
    static constexpr int MaxMasks = 10;

    explicit SearchMask(const QString& mask);

    bool isEmpty() const { return empty_; }
    // name: an entry name as the file system gives it (any bytes).
    bool matches(QByteArrayView name) const;

    // The search text split on ";": the runs before each ";" and the run after the last one,
    // empty runs included. Only the first MaxMasks are kept.
    static QStringList split(const QString& text);

private:
    QByteArray folded_; // the case-folded mask as UTF-8
    bool empty_ = true;
};

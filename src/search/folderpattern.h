#pragma once
// The folder test of "Dirs" and "Only dirs": the search text, its ASCII letters upper-cased,
// is a Perl-compatible regular expression that must match a non-empty part of the folder's
// full path, upper-cased the same way.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

class FolderPattern {
public:
    explicit FolderPattern(const QString& searchText);
    ~FolderPattern();
    FolderPattern(const FolderPattern&) = delete;
    FolderPattern& operator=(const FolderPattern&) = delete;

    bool isValid() const { return code_ != nullptr; }
    // Why the text is not a valid expression; empty when it is.
    const QString& error() const { return error_; }
    // Paths that are not UTF-8 are matched as they are.
    bool matches(QByteArrayView path) const;

    static QByteArray upperAscii(QByteArrayView bytes);

private:
    struct Code;
    std::unique_ptr<Code> code_;
    QString error_;
    mutable QByteArray subject_;
};

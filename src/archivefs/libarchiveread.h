#pragma once
// One archive opened for reading through libarchive, closed and freed with the object.
// libarchive converts names through the thread's locale: Utf8Locale makes that UTF-8 for the
// time a worker reads or writes archives, whatever locale the program runs in.
#include <QByteArray>
#include <QString>
#include <functional>
#include <locale.h>
#include <optional>

struct archive;
struct archive_entry;

namespace archivefs {

class Utf8Locale {
public:
    Utf8Locale();
    ~Utf8Locale();
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t previous_ = nullptr;
};

class LibarchiveRead {
public:
    // Asked for a password when the archive needs one; nothing ends the asking. Called again
    // when the password given did not fit.
    using PasswordSource = std::function<std::optional<QByteArray>()>;

    LibarchiveRead();
    ~LibarchiveRead();
    LibarchiveRead(const LibarchiveRead&) = delete;
    LibarchiveRead& operator=(const LibarchiveRead&) = delete;

    // Opens the file at path with every format and filter libarchive knows. False with
    // error() set when it cannot.
    bool open(const QByteArray& path);
    void addPassword(const QByteArray& password);
    void setPasswordSource(PasswordSource source);

    struct archive* get() const {
        return archive_;
    }
    // libarchive's last error, or what the file system said.
    QString error() const;
    // The password last handed to libarchive by the source.
    const std::optional<QByteArray>& lastAskedPassword() const { return asked_; }
    // Whether the source was asked at all.
    bool passwordAsked() const { return askedCount_ > 0; }

    // The entry's path as stored, in UTF-8 where libarchive can say it, else its bytes.
    static QByteArray pathOf(archive_entry* entry);
    static QByteArray linkTargetOf(archive_entry* entry, bool hardLink);

private:
    static const char* passwordCallback(struct archive* a, void* self);

    struct archive* archive_ = nullptr;
    int fd_ = -1;
    int openError_ = 0;
    PasswordSource source_;
    std::optional<QByteArray> asked_;
    int askedCount_ = 0;
};

} // namespace archivefs

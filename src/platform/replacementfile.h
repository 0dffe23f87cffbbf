#pragma once
// A file written beside another and put in its place at the end, so that a crash, a full disk
// or a stop leaves either the old file or the new one, never a mix.
//
// Where the file system supports O_TMPFILE the new file has no name while it is written: a
// run killed meanwhile leaves nothing behind. It gets a hidden name (linkat) just before the
// rename. Elsewhere it is a hidden named file (".<name>.tandrel-XXXXXX"), removed on every
// failure the process survives.
//
// The rename replaces whatever is at the target name: a symbolic link there is replaced, not
// followed.
#include "platform/path.h"
#include "platform/uniquefd.h"

#include <QByteArrayView>
#include <sys/types.h>

namespace platform {

class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the new file in target's folder with mode (less the umask). Returns 0 or an
    // errno value. allowUnnamed false always makes a named file (tests of the fallback).
    int create(const Path& target, mode_t mode = 0600, bool allowUnnamed = true);
    int fd() const { return fd_.get(); }
    // The file has no name yet (O_TMPFILE).
    bool isUnnamed() const { return unnamed_; }
    // The hidden name of a named file; empty while unnamed.
    const Path& temporaryPath() const { return temporary_; }

    // Writes all of bytes to the new file. Returns 0 or an errno value.
    int write(QByteArrayView bytes);
    // Flushes the file to disk and renames it over the target. Returns 0 or an errno value;
    // on failure the target is untouched and the new file is removed.
    int commit();

private:
    int linkUnnamed();

    Path target_;
    Path temporary_;
    UniqueFd fd_;
    bool unnamed_ = false;
    bool committed_ = false;
};

} // namespace platform

#pragma once
// A checksum file read for checking: the lines that name a file and its digest, as the
// checksum window writes them ("digest *name"), as md5sum, sha256sum and the other coreutils
// write them ("digest  name" or "digest *name", a name with a line feed or a backslash escaped
// behind a leading backslash) and in their --tag form ("SHA256 (name) = digest"). Blank lines
// and lines beginning with "#" are left out; other lines count as not understood.
#include "crypto/digest.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace checksum {

struct ChecksumEntry {
    QByteArray name;   // the file's name as written, escapes undone
    QByteArray digest; // lowercase hexadecimal
    crypto::DigestType type = crypto::DigestType::SHA256;
};

struct ChecksumList {
    std::vector<ChecksumEntry> entries;
    int notUnderstood = 0;

    // listName (the checksum file's name) tells the digest where its length leaves a choice
    // (SHA-224 or SHA-512/224, SHA-256 or SHA-512/256) and which length its lines must have.
    static ChecksumList parse(const QByteArray& text, const QString& listName);
    // The digest a checksum file's name stands for: the extensions the checksum window writes
    // (".md5" ... ".sha2_512_256"), coreutils' ".sha256sum" and the like, and "SHA256SUMS"
    // and its kin, compared without regard to case.
    static std::optional<crypto::DigestType> typeOfName(const QString& listName);
    // Whether Enter checks the file rather than opening it.
    static bool isChecksumFileName(const QString& name) { return typeOfName(name).has_value(); }
};

} // namespace checksum

#pragma once
// Encrypting and decrypting files in place with a key text. The result is written to a new
// file in the same folder (unnamed where the file system allows, see ReplacementFile) and
// renamed over the original, so a stop, a crash, a full disk or an I/O error leaves either
// the old or the new content, never a mix.
//
// Encrypting stores a password check beside the file (PasswordVerifier); decrypting refuses
// a file whose check does not match the key, and one without a check unless allowed.
#include "platform/stoptoken.h"
#include "platform/writecheck.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace encryption {

class PasswordVerifier;

class FileEncryption {
public:
    enum class Outcome {
        Done,
        Failed,        // the reason says why; the file is unchanged
        WrongPassword, // the file's password check does not match the key
        Unchecked,     // decrypting a file without a password check, which was not allowed
        Stopped,       // the stop came while the file was read; it is unchanged
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        QString reason; // the system's message or our own, empty on success
        // Encrypted, but the format leaves part of the content readable: a file shorter than
        // one block, or the first byte after the last full block.
        bool notFullyProtected = false;

        bool ok() const { return outcome == Outcome::Done; }
        explicit operator bool() const { return ok(); }
    };
    // Called after each piece with the number of bytes it held.
    using Progress = std::function<void(std::int64_t bytes)>;
    // Copies what belongs to the file besides its data (extended attributes, owner, ACLs,
    // mode) from the original to the new file; returns 0 or an errno value.
    using MetadataCopy = std::function<int(int fromFd, int toFd)>;

    // keyText is the window's key text (PasswordKeyText of the password); the cipher key is
    // KeyFromText(keyText). verifierIterations: work factor of the password checks written
    // (lower only in tests).
    explicit FileEncryption(const QString& keyText, int verifierIterations = 0);
    ~FileEncryption();
    FileEncryption(const FileEncryption&) = delete;
    FileEncryption& operator=(const FileEncryption&) = delete;

    // The encryption every run uses: the file's attributes, owner, ACLs and exact mode kept,
    // and files another program writes refused.
    static std::unique_ptr<FileEncryption> standard(const QString& keyText,
                                                    int verifierIterations = 0);

    // The key text of a password: PasswordKeyText over its UTF-8 bytes.
    static QString keyTextFor(const QString& password);
    // Whether the format leaves part of a file of this size readable.
    static bool leavesPlainBytes(std::int64_t size);
    enum class CheckState { Present, Absent, Unreadable };
    // Whether the file carries a password check; Unreadable when the file cannot be opened.
    static CheckState passwordCheckOf(const QString& path);

    void setMetadataCopy(MetadataCopy copy) { metadataCopy_ = std::move(copy); }
    // Files another program holds open for writing are refused: its writes would be lost.
    void setHeldElsewhere(platform::HeldElsewhere heldElsewhere) {
        heldElsewhere_ = std::move(heldElsewhere);
    }
    // A stop ends the file in progress, which stays unchanged.
    void setStopToken(platform::StopToken stop) { stop_ = std::move(stop); }

    // An empty path does nothing. On failure the file is unchanged.
    Result EncryptFileInPlace(const QString& path, const Progress& progress = {});
    // allowUnchecked: decrypt a file that has no password check.
    Result DecryptFileInPlace(const QString& path, const Progress& progress = {},
                              bool allowUnchecked = false);

    // The window caption after a failure: the path, a blank (two blanks when decrypting),
    // the reason.
    static QString failureCaption(const QString& path, const QString& reason, bool decrypting);

private:
    Result transformFile(const QString& path, bool encrypt, const Progress& progress,
                         bool allowUnchecked);

    std::array<std::uint8_t, 32> key_{};
    std::unique_ptr<PasswordVerifier> verifier_;
    MetadataCopy metadataCopy_;
    platform::HeldElsewhere heldElsewhere_;
    platform::StopToken stop_;
};

} // namespace encryption

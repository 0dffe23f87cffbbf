#pragma once
// Encrypting and decrypting files in place with a key text. The result is written to a
// temporary file in the same folder and renamed over the original, so a stop, a crash, a
// full disk or an I/O error leaves either the old or the new content, never a mix.
//
// The temporary file is named ".<name>.tandrel-XXXXXX" (hidden, mode 0600 until it is
// complete); it is removed on every failure the process survives. After a crash or a kill
// it may remain beside the untouched original and can be deleted.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace encryption {

class FileEncryption {
public:
    struct Result {
        bool ok = true;
        QString reason; // the system's message or our own, empty on success

        explicit operator bool() const { return ok; }
    };
    // Called after each piece with the number of bytes it held; lets the window advance its
    // gauge and run pending events.
    using Progress = std::function<void(std::int64_t bytes)>;
    // Copies metadata kept outside the mode bits and owner (extended attributes) from the
    // original to the temporary file; returns 0 or an errno value.
    using MetadataCopy = std::function<int(int fromFd, int toFd)>;

    // keyText is the window's key text (PasswordKeyText of the password); the cipher key is
    // KeyFromText(keyText).
    explicit FileEncryption(const QString& keyText);
    ~FileEncryption();
    FileEncryption(const FileEncryption&) = delete;
    FileEncryption& operator=(const FileEncryption&) = delete;

    // The key text of a password: PasswordKeyText over its UTF-8 bytes.
    static QString keyTextFor(const QString& password);

    void setMetadataCopy(MetadataCopy copy) { metadataCopy_ = std::move(copy); }

    // An empty path does nothing. On failure the file is unchanged.
    Result EncryptFileInPlace(const QString& path, const Progress& progress = {});
    Result DecryptFileInPlace(const QString& path, const Progress& progress = {});

    // The window caption after a failure: the path, a blank (two blanks when decrypting),
    // the reason.
    static QString failureCaption(const QString& path, const QString& reason, bool decrypting);

private:
    Result transformFile(const QString& path, bool encrypt, const Progress& progress);

    std::array<std::uint8_t, 32> key_{};
    MetadataCopy metadataCopy_;
};

} // namespace encryption

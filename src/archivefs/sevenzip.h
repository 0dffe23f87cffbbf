#pragma once
// The 7-Zip program (Debian's 7zip package: 7zz, or 7z), for what libarchive cannot do with 7z
// archives: list one whose names are encrypted, read encrypted entries, and pack with AES. It
// is started with an argument vector; a password goes through its standard input, never on
// its command line.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace archivefs {

class SevenZip {
public:
    // The program's name on PATH; empty when 7-Zip is not installed.
    static QString program();

    enum class Status { Ok, NeedsPassword, WrongPassword, Failed, Cancelled, Missing };

    struct Item {
        QByteArray path;
        std::uint64_t size = 0;
        std::int64_t mtimeMs = 0;
        std::uint32_t mode = 0644;
        bool folder = false;
        bool link = false;
        bool encrypted = false;
    };
    struct ListResult {
        Status status = Status::Failed;
        QString error;
        std::vector<Item> items; // in the archive's order
    };
    static ListResult list(const QString& archive, const std::optional<QString>& password);
    // Parses what "7z l -slt" prints (for tests).
    static std::vector<Item> parseListing(const QByteArray& text);

    struct Result {
        Status status = Status::Failed;
        QString error;
    };
    // Streams the files at paths (in the archive's order, with their sizes) to sink, which
    // gets the file's position in paths and a block of its data; an empty block ends a file.
    // sink returns false to stop.
    using Sink = std::function<bool(std::size_t file, const char* data, std::size_t size)>;
    static Result extract(const QString& archive, const std::optional<QString>& password,
                          const std::vector<QByteArray>& paths,
                          const std::vector<std::uint64_t>& sizes, const Sink& sink,
                          const std::atomic<bool>* stop);

    // Packs names (relative to folder) into the 7z archive output, with AES and its names
    // encrypted when password is given. progress gets the percentage done.
    static Result pack(const QString& output, const QString& folder, const QStringList& names,
                       int level, const std::optional<QString>& password,
                       const std::function<void(int percent)>& progress,
                       const std::atomic<bool>* stop);
};

} // namespace archivefs

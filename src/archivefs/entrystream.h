#pragma once
// Reads the data of chosen entries of an archive, in the archive's order, and hands it to a
// consumer: through libarchive, or through 7-Zip for encrypted 7z archives. What an entry is
// (its kind, mode, time, where it goes) comes from the index; only the bytes come from here,
// so a name stored differently in a zip archive's local header changes nothing.
//
// A password is asked for through the prompt when an entry needs one: once per archive, since a
// password that fits is kept for the rest of the run (ArchivePasswords). Expansion beyond
// 1 GiB at more than 100 times the archive bytes read for it stops the read as a zip bomb.
#include "archivefs/archivepasswords.h"
#include "archivefs/openarchive.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <vector>

namespace archivefs {

class EntryConsumer {
public:
    virtual ~EntryConsumer() = default;
    // An entry's data begins; false skips it.
    virtual bool begin(std::uint32_t node) = 0;
    // A block of it at offset (blocks may leave holes: sparse files); false stops the read.
    virtual bool data(std::uint32_t node, const char* bytes, std::size_t size,
                      std::int64_t offset) = 0;
    // The entry ended: error is empty when all of its data was there.
    virtual void end(std::uint32_t node, const QString& error) = 0;
    // A symbolic link: its target.
    virtual void link(std::uint32_t node, const QByteArray& target) = 0;
};

struct [[nodiscard]] StreamResult {
    bool stopped = false; // the stop flag or the consumer ended it
    QString error;        // the read as a whole failed (the archive is damaged, a bomb)
    bool passwordDeclined = false;
    std::uint64_t bytes = 0; // data handed on
};

class EntryStream {
public:
    // Expansion limits of the zip bomb rule: more than BombBytes at more than BombRatio times
    // what was read for them.
    static constexpr std::uint64_t BombBytes = std::uint64_t(1) << 30;
    static constexpr std::uint64_t BombRatio = 100;
    // For tests: a smaller byte limit (0: BombBytes again).
    static void setBombBytesForTests(std::uint64_t bytes);

    // nodes: files and links of the archive's index (folders have no data).
    static StreamResult read(const OpenArchive& archive, const std::vector<std::uint32_t>& nodes,
                             EntryConsumer& consumer, const PasswordPrompt& prompt,
                             const std::atomic<bool>* stop);

    // The words of a password failure, for a consumer's message.
    static QString wrongPasswordText();
    // Encrypted data that fails its check after the password passed.
    static QString wrongOrDamagedText();
    static QString noPasswordText();

private:
    static StreamResult readWithLibarchive(const OpenArchive& archive,
                                           const std::vector<std::uint32_t>& nodes,
                                           EntryConsumer& consumer, const PasswordPrompt& prompt,
                                           const std::atomic<bool>* stop);
    static StreamResult readWithSevenZip(const OpenArchive& archive,
                                         const std::vector<std::uint32_t>& nodes,
                                         EntryConsumer& consumer, const PasswordPrompt& prompt,
                                         const std::atomic<bool>* stop);
};

} // namespace archivefs

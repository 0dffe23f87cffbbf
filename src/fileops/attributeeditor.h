#pragma once
// Reading and changing the read-only, hidden, system and archive bits and the modification
// time of one item, following links. Read-only lives in the write bits, hidden, system and
// archive in the stored attribute bits.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

class AttributeEditor {
public:
    // The four bits the dialog changes.
    static constexpr std::uint32_t EditableBits = 0x1 | 0x2 | 0x4 | 0x20;

    // What the dialog changes on its item, beside the bits: the mode's permission bits (07777:
    // read, write and execute for owner, group and others and the set-id and sticky bits; when
    // given they stand for read-only), the owner and the group.
    struct Change {
        std::uint32_t oldBits = 0;
        std::uint32_t newBits = 0;
        std::optional<QDateTime> modified;
        std::optional<unsigned> permissions; // the mode's bits 07777
        std::optional<unsigned> owner;
        std::optional<unsigned> group;
    };
    // The item's mode, owner and group, following links; nothing when unreadable.
    struct Ownership {
        unsigned mode = 0; // with the file type bits
        unsigned owner = 0;
        unsigned group = 0;
    };
    static std::optional<Ownership> ownership(const QString& path);
    // All of change or nothing, in the order that keeps the item writable as long as the
    // stored bits need it; the owner goes before the final mode, which a new owner would
    // otherwise strip of set-id bits. Returns 0 or the errno of the failing call.
    static int apply(const QString& path, const Change& change);

    // Attributes of the item a path names (a link's target); nothing when unreadable.
    static std::optional<std::uint32_t> read(const QString& path);
    // Sets the bits of EditableBits that differ between oldBits and newBits, and the
    // modification time when one is given (rounded down to two seconds; the access time
    // stays). All or nothing: the stored bits are written while the item may still be written
    // (before read-only is set, after it is cleared), and when a step fails the steps before
    // it are undone. Returns 0 or the errno of the failing call.
    static int apply(const QString& path, std::uint32_t oldBits, std::uint32_t newBits,
                     const std::optional<QDateTime>& modified = std::nullopt) {
        return apply(path,
                     Change{oldBits, newBits, modified, std::nullopt, std::nullopt, std::nullopt});
    }
    static int write(const QString& path, std::uint32_t oldBits, std::uint32_t newBits) {
        return apply(path, oldBits, newBits);
    }
    // Sets the modification time, rounded down to two seconds; the access time stays.
    // Returns 0 or the errno of the failing call.
    static int setModified(const QString& path, const QDateTime& when);
};

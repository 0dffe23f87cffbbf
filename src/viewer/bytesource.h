#pragma once
// Random access to the bytes of a file or a buffer, for readers that must never trust the
// offsets they find: every read names its range and fails when the range is not all there.
#include "platform/uniquefd.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace viewer {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual qint64 size() const = 0;
    // Reads count bytes at offset into to; false unless all of them were read.
    virtual bool read(qint64 offset, void* to, qint64 count) const = 0;
    // count bytes at offset, or an empty array.
    QByteArray bytes(qint64 offset, qint64 count) const;

    // The regular file at path (see ViewedFile); null when it cannot be opened.
    static std::shared_ptr<const ByteSource> file(const QString& path, int* error = nullptr);
    static std::shared_ptr<const ByteSource> memory(QByteArray bytes);
};

} // namespace viewer

#include "archive/encryptedzcompressionstream.h"

TEncryptedZCompressionStream::TEncryptedZCompressionStream(archive::Stream& ATarget,
                                                           const QString& APassword,
                                                           archive::ZipHeader& AZipHeader)
    : target_(&ATarget) {
    AZipHeader.flag |= archive::zipflag::Encrypted;
    encrypt_.emplace(ATarget, APassword, AZipHeader);
    deflate_.emplace(*encrypt_);
}

std::int64_t TEncryptedZCompressionStream::write(const void* buffer, std::int64_t count) {
    return deflate_->write(buffer, count);
}

void TEncryptedZCompressionStream::finish() {
    deflate_->finish();
}

#include "archive/cryptstream.h"

TCryptStream::TCryptStream(archive::Stream& AStream, const QString& APassword,
                           const archive::ZipHeader& AZipHeader)
    : FCryptor(std::make_unique<TCryptor>()), FPassword(APassword), FStream(&AStream),
      FStreamStartPos(AStream.position()), FZipHeader(AZipHeader) {}

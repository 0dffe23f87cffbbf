#include "archive/cryptstream.h"

TCryptStream::TCryptStream(archive::Stream& AStream, const QString& APassword,
                           const archive::ZipHeader& AZipHeader)
    : cryptor_(std::make_unique<TCryptor>()), password_(APassword), stream_(&AStream),
      streamStart_(AStream.position()), zipHeader_(AZipHeader) {}

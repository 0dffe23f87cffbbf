#include "archive/ziperror.h"

#include <cstring>

namespace archive {

ZipError::ZipError(const QString& message, int systemError)
    : std::runtime_error(message.toStdString()), message_(message), systemError_(systemError) {}

QString ZipError::systemText() const {
    if (systemError_ == 0) {
        return QString();
    }
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in buffer.
    return QString::fromLocal8Bit(strerror_r(systemError_, buffer, sizeof buffer));
}

} // namespace archive

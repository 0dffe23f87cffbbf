#include "platform/systemerror.h"

#include <cstring>

namespace platform {

QString systemErrorText(int error) {
    char buffer[256];
    // The GNU strerror_r returns a pointer that may or may not be buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

} // namespace platform

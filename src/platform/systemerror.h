#pragma once
#include <QString>

namespace platform {

// The system's message for an errno value, captured at the failing call.
QString systemErrorText(int error);

} // namespace platform

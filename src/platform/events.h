#pragma once

namespace platform {

// Lets pending window events run during a long walk, at most every 15 ms.
void pumpEvents();

} // namespace platform

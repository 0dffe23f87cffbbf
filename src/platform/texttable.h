#pragma once
// The table behind platform::Texts: every text the program builds itself, in English and in
// Hungarian. The rows are in texttable.cpp, grouped by the part of the program that shows them.
#include <span>

namespace platform {

struct TextPair {
    const char* english;
    const char* hungarian;
    // Set only where one English form needs two Hungarian ones.
    const char* context = nullptr;
};

std::span<const TextPair> textTable();

} // namespace platform

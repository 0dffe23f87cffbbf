#pragma once
// The generated password: 256 characters, the one at position i with the code 33 + r,
// r uniform in 0 .. 19,999 + i (codes 33 .. 20,287: no blank, no control character below 33,
// no surrogate).
#include <QString>

#include <cstdint>
#include <functional>

namespace encryption {

class PasswordGenerator {
public:
    static constexpr int Length = 256;
    // A uniform integer in 0 .. bound-1.
    using UniformSource = std::function<std::uint32_t(std::uint32_t bound)>;

    // From the system's cryptographic random source.
    static QString generate();
    static QString generate(const UniformSource& uniform);
};

} // namespace encryption

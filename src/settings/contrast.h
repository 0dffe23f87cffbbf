#pragma once
// Contrast of two colours as WCAG 2 defines it: relative luminance of the sRGB colour, and the
// ratio (L1 + 0.05) / (L2 + 0.05) of the lighter to the darker one, from 1 to 21.
#include <cstdint>

class Contrast {
public:
    // Usable text: 4.5:1; disabled text, which need not be read at a glance: 3:1.
    static constexpr double Text = 4.5;
    static constexpr double DisabledText = 3.0;

    // rgb is 0xRRGGBB (any alpha byte above it is ignored).
    static double luminance(std::uint32_t rgb);
    static double ratio(std::uint32_t a, std::uint32_t b);
};

// The four exports of libvxtool, called through the shared library.
#include <vxtool.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

struct RotCase {
    std::uint32_t value;
    std::int32_t count;
    std::uint32_t left;
    std::uint32_t right;
};

TEST(VxTool, Rotations) {
    const RotCase cases[] = {
        {0x80000001u, 1, 0x00000003u, 0xC0000000u},
        {0x00000003u, 1, 0x00000006u, 0x80000001u},
        {0x12345678u, 0, 0x12345678u, 0x12345678u},
        {0x12345678u, 32, 0x12345678u, 0x12345678u},
        {0x80000001u, 33, 0x00000003u, 0xC0000000u},
        {0x12345678u, 8, 0x34567812u, 0x78123456u},
        {0x12345678u, 31, 0x091A2B3Cu, 0x2468ACF0u},
        {0x12345678u, -1, 0x091A2B3Cu, 0x2468ACF0u}, // -1 mod 32 = 31
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LVxRot32(c.value, c.count), c.left) << std::hex << c.value << " " << c.count;
        EXPECT_EQ(RVxRot32(c.value, c.count), c.right) << std::hex << c.value << " " << c.count;
        EXPECT_EQ(RVxRot32(LVxRot32(c.value, c.count), c.count), c.value);
    }
}

TEST(VxTool, XorBlockCountsAndAliasing) {
    std::array<std::uint8_t, 16> a{}, b{}, out{};
    for (int i = 0; i < 16; ++i) {
        a[i] = std::uint8_t(i * 17);
        b[i] = std::uint8_t(0xA5 ^ i);
    }
    out.fill(0xEE);
    EXPECT_EQ(XVxorBlock(a.data(), b.data(), out.data(), 0), 0);
    EXPECT_EQ(XVxorBlock(a.data(), b.data(), out.data(), -5), 0);
    for (auto v : out) {
        EXPECT_EQ(v, 0xEE) << "nothing is written for a count <= 0";
    }
    EXPECT_EQ(XVxorBlock(a.data(), b.data(), out.data(), 16), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(out[i], a[i] ^ b[i]);
    }
    // out may be a or b.
    auto inPlace = a;
    EXPECT_EQ(XVxorBlock(inPlace.data(), b.data(), inPlace.data(), 16), 16);
    EXPECT_EQ(inPlace, out);
    inPlace = b;
    EXPECT_EQ(XVxorBlock(a.data(), inPlace.data(), inPlace.data(), 16), 16);
    EXPECT_EQ(inPlace, out);
    // A partial count leaves the rest alone.
    out.fill(0);
    EXPECT_EQ(XVxorBlock(a.data(), b.data(), out.data(), 3), 3);
    EXPECT_EQ(out[3], 0);
}

TEST(VxTool, IncrementBigEndianCounter) {
    struct Case {
        std::vector<std::uint8_t> in, out;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0xFF, 0xFF}, {0x00, 0x01, 0x00, 0x00}},
        {{0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00, 0x00}},
        {{0xFF}, {0x00}},
        {{0x00}, {0x01}},
        {{0x12, 0x34, 0xFE}, {0x12, 0x34, 0xFF}},
        {{0x12, 0xFF, 0xFF}, {0x13, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        auto block = c.in;
        IVxncBlock(block.data(), std::int32_t(block.size()));
        EXPECT_EQ(block, c.out);
    }
}

} // namespace

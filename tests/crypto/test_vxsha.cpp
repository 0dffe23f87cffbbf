// VxSHA and the key derivation: SHA-1's compression proven against the published SHA-1,
// then the product's own start value fixed by known answers.
#include "crypto/digest.h"
#include "crypto/keyderivation.h"
#include "crypto/vxsha.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using crypto::VxSHA;

namespace {

constexpr VxSHA::InitialValue kSha1InitialValue = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu,
                                                   0x10325476u, 0xC3D2E1F0u};

std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = std::uint8_t((i * 131 + 7) ^ (i >> 8));
    }
    return v;
}

std::array<std::uint8_t, 32> vxsha(const std::vector<std::uint8_t>& data,
                                   const VxSHA::InitialValue& iv = VxSHA::ProductInitialValue) {
    VxSHA hash(iv);
    hash.update(data.data(), data.size());
    return hash.final();
}

std::string hex(const std::array<std::uint8_t, 32>& a, std::size_t from = 0,
                std::size_t count = 32) {
    return crypto::toHex(a.data() + from, count);
}

// Lengths around the padding boundaries (55/56 bytes, full blocks) and several blocks.
const std::size_t kLengths[] = {0, 1, 3, 55, 56, 63, 64, 65, 119, 120, 128, 1000, 4099};

TEST(VxSHA, WithSha1StartValueEqualsSha1) {
    for (std::size_t n : kLengths) {
        const auto data = pattern(n);
        const auto sha1 = crypto::Digest::of(crypto::DigestType::SHA1, data.data(), n);
        const auto out = vxsha(data, kSha1InitialValue);
        EXPECT_EQ(hex(out, 0, 20), crypto::toHex(sha1)) << n;

        // The same through updates of odd sizes.
        VxSHA pieces(kSha1InitialValue);
        std::size_t pos = 0;
        for (std::size_t step = 1; pos < n; step = step * 3 % 71 + 1) {
            const std::size_t take = std::min(step, n - pos);
            pieces.update(data.data() + pos, take);
            pos += take;
        }
        EXPECT_EQ(pieces.final(), out) << n;
    }
}

TEST(VxSHA, ResultEndsWithBitCountAndZeros) {
    for (std::size_t n : kLengths) {
        const auto out = vxsha(pattern(n));
        const std::uint32_t bits = std::uint32_t(n * 8);
        // Low half, then high half, both little-endian, then four zero bytes.
        const std::array<std::uint8_t, 12> tail = {std::uint8_t(bits),
                                                   std::uint8_t(bits >> 8),
                                                   std::uint8_t(bits >> 16),
                                                   std::uint8_t(bits >> 24),
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   0};
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), out.begin() + 20)) << n;
    }
}

TEST(VxSHA, ProductStartValueKnownAnswers) {
    // Values of this product's hash; encrypted files on disk depend on them.
    EXPECT_EQ(hex(vxsha({})), "3eaa3bd200e58f537cfd035995bdc6ccdbefa44f000000000000000000000000");
    const std::string abc = "abc";
    EXPECT_EQ(hex(vxsha(std::vector<std::uint8_t>(abc.begin(), abc.end()))),
              "75c6008d9ec8580da14d72f0341a5f585822cac1180000000000000000000000");
    EXPECT_NE(hex(vxsha({}), 0, 20), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(KeyFromText, HashesTheFirstLengthBytesOfUtf16) {
    const struct {
        std::u16string text;
        std::vector<std::uint8_t> hashed;
    } cases[] = {
        {u"abcd", {0x61, 0x00, 0x62, 0x00}}, {u"abc", {0x61, 0x00, 0x62}},           {u"a", {0x61}},
        {u"\u0151\u0170", {0x51, 0x01}},     {u"\u20AC\u00E9x", {0xAC, 0x20, 0xE9}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(crypto::KeyFromText(std::u16string_view(c.text)), vxsha(c.hashed));
    }
    EXPECT_EQ(crypto::KeyFromText(std::string_view("abcd")), vxsha({0x61, 0x00, 0x62, 0x00}));
}

TEST(PasswordKeyText, IsThreeHexDigestsOfUtf8) {
    const std::string password = "h\xC3\xA9t-titok"; // UTF-8 bytes of a non-ASCII password
    const std::string text = crypto::PasswordKeyText(password);
    ASSERT_EQ(text.size(), 248u);
    EXPECT_EQ(text.substr(0, 128), crypto::hexDigest(crypto::DigestType::SHA512, password));
    EXPECT_EQ(text.substr(128, 64), crypto::hexDigest(crypto::DigestType::SHA256, password));
    EXPECT_EQ(text.substr(192), crypto::hexDigest(crypto::DigestType::SHA512_224, password));
}

TEST(PasswordKeyText, KeyDependsOnFirst124CharactersOnly) {
    const std::string text = crypto::PasswordKeyText("secret1");
    const auto key = crypto::KeyFromText(std::string_view(text));

    std::vector<std::uint8_t> hashed;
    for (std::size_t i = 0; i < 124; ++i) {
        hashed.push_back(std::uint8_t(text[i]));
        hashed.push_back(0);
    }
    EXPECT_EQ(key, vxsha(hashed));
    std::string changed = text;
    changed[124] = changed[124] == 'a' ? 'b' : 'a';
    changed[247] = changed[247] == 'a' ? 'b' : 'a';
    EXPECT_EQ(crypto::KeyFromText(std::string_view(changed)), key);
    changed[123] = changed[123] == 'a' ? 'b' : 'a';
    EXPECT_NE(crypto::KeyFromText(std::string_view(changed)), key);

    // A known answer for the whole chain from a password to the key.
    EXPECT_EQ(crypto::toHex(key.data(), key.size()), "c182f359a4468f38b9103e2897288afdf9babdab"
                                                     "c00700000000000000000000");
}

// Every key made from a password ends in the same twelve bytes: 248 bytes hashed give the bit
// count 1984 = 0x7C0, written low half first.
TEST(PasswordKeyText, KeyEndsWithTheBitCountOf248Bytes) {
    const std::array<std::uint8_t, 12> tail = {0xC0, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const char* password : {"secret1", "h\xC3\xA9t-titok", "x", "0123456789abcdef"}) {
        const std::string text = crypto::PasswordKeyText(password);
        ASSERT_EQ(text.size(), 248u);
        const auto key = crypto::KeyFromText(std::string_view(text));
        EXPECT_EQ(crypto::toHex(key.data() + 20, 12), crypto::toHex(tail.data(), 12)) << password;
    }
}

} // namespace

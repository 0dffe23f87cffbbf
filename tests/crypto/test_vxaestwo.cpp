// The block cipher: its structure proven with Twofish's published permutations, then the
// product's own permutations fixed by known answers.
#include "crypto/mdstables.h"
#include "crypto/qtables.h"
#include "crypto/vxaestwo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

using crypto::MdsTables;
using crypto::QTables;
using crypto::VxAESTwo;

namespace {

using Block = std::array<std::uint8_t, 16>;

std::vector<std::uint8_t> fromHex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(std::uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

std::string toHexUpper(const std::uint8_t* p, std::size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Twofish's q0 and q1 built from the 4-bit tables t0..t3 of the Twofish paper.
QTables twofishQ() {
    static const std::uint8_t t[2][4][16] = {
        {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
         {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
         {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
         {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
        {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
         {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
         {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
         {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}}};
    auto ror4 = [](unsigned v) { return ((v >> 1) | (v << 3)) & 0xF; };
    QTables q{};
    for (int which = 0; which < 2; ++which) {
        for (unsigned x = 0; x < 256; ++x) {
            unsigned a = x >> 4, b = x & 0xF;
            unsigned a1 = a ^ b, b1 = (a ^ ror4(b) ^ (8 * a)) & 0xF;
            unsigned a2 = t[which][0][a1], b2 = t[which][1][b1];
            unsigned a3 = a2 ^ b2, b3 = (a2 ^ ror4(b2) ^ (8 * a2)) & 0xF;
            unsigned a4 = t[which][2][a3], b4 = t[which][3][b3];
            (which == 0 ? q.q0 : q.q1)[x] = std::uint8_t(16 * b4 + a4);
        }
    }
    return q;
}

const MdsTables& twofishTables() {
    static const MdsTables tables(twofishQ());
    return tables;
}

struct KnownAnswer {
    const char* name;
    std::string key;
    std::string plain;
    std::string cipher;
};

// From the Twofish paper's test vectors; the 128- and 256-bit ones agree with libgcrypt.
const KnownAnswer kTwofishVectors[] = {
    {"zero128", std::string(32, '0'), std::string(32, '0'), "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
    {"zero192", std::string(48, '0'), std::string(32, '0'), "EFA71F788965BD4453F860178FC19101"},
    {"zero256", std::string(64, '0'), std::string(32, '0'), "57FF739D4DC92C1BD7FC01700CC8216F"},
    {"key192", "0123456789ABCDEFFEDCBA98765432100011223344556677", std::string(32, '0'),
     "CFD1D2E5A9BE9CDF501F13B892BD2248"},
    {"key256", "0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF",
     std::string(32, '0'), "37527BE0052334B89F0CFCCAE87CFA20"},
};

TEST(VxAESTwoStructure, ReproducesTwofishWithTwofishPermutations) {
    VxAESTwo cipher(twofishTables());
    for (const auto& v : kTwofishVectors) {
        const auto key = fromHex(v.key);
        const auto plain = fromHex(v.plain);
        cipher.init(key.data(), key.size());
        Block out{};
        cipher.encryptBlock(plain.data(), out.data());
        EXPECT_EQ(toHexUpper(out.data(), 16), v.cipher) << v.name;
        Block back{};
        cipher.decryptBlock(out.data(), back.data());
        EXPECT_TRUE(std::equal(back.begin(), back.end(), plain.begin())) << v.name;
    }
}

// The paper's iterated table: 49 encryptions where each key is the previous plaintext
// followed by the start of the previous key, and each plaintext the previous ciphertext.
// It runs the key schedule and full keying over 49 unrelated keys per key size.
TEST(VxAESTwoStructure, ReproducesTwofishIteratedTable) {
    const struct {
        std::size_t keyLength;
        const char* final;
    } cases[] = {
        {16, "5D9D4EEFFA9151575524F115815A12E0"},
        {24, "E75449212BEEF9F4A390BD860A640941"},
        {32, "37FE26FF1CF66175F5DDF4C33B97A205"},
    };
    VxAESTwo cipher(twofishTables());
    for (const auto& c : cases) {
        std::array<std::uint8_t, 32> key{};
        Block plain{}, out{};
        for (int i = 1; i <= 49; ++i) {
            cipher.init(key.data(), c.keyLength);
            cipher.encryptBlock(plain.data(), out.data());
            std::array<std::uint8_t, 32> next{};
            std::memcpy(next.data(), plain.data(), 16);
            std::memcpy(next.data() + 16, key.data(), c.keyLength - 16);
            key = next;
            plain = out;
        }
        EXPECT_EQ(toHexUpper(out.data(), 16), c.final) << c.keyLength * 8;
    }
}

TEST(VxAESTwoProduct, PermutationsAreFixedInverses) {
    const QTables& q = QTables::product();
    std::array<bool, 256> seen{};
    for (int x = 0; x < 256; ++x) {
        EXPECT_FALSE(seen[q.q0[x]]);
        seen[q.q0[x]] = true;
        EXPECT_EQ(q.q1[q.q0[x]], x);
    }
    // Spot values of the committed table: a change here breaks every encrypted file.
    EXPECT_EQ(q.q0[0x00], 0xE3);
    EXPECT_EQ(q.q0[0x7F], 0xF0);
    EXPECT_EQ(q.q0[0xFF], 0xAB);
    EXPECT_NE(twofishQ().q0, q.q0);
}

TEST(VxAESTwoProduct, KnownAnswers) {
    // Values of this product's cipher; encrypted files on disk depend on them.
    const KnownAnswer answers[] = {
        {"zero128", std::string(32, '0'), std::string(32, '0'), "0D02F92580775781EB3AC4188FD31064"},
        {"zero256", std::string(64, '0'), std::string(32, '0'), "3D21184437478FFE41F56369C7D22732"},
        {"key256", "0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF",
         "00112233445566778899AABBCCDDEEFF", "3E3EB61D332068B9A0F7F4FD53E4A402"},
        {"key192", "0123456789ABCDEFFEDCBA98765432100011223344556677",
         "00112233445566778899AABBCCDDEEFF", "15716EF8B680C8C65DC9611EB6374735"},
    };
    VxAESTwo cipher;
    for (const auto& v : answers) {
        const auto key = fromHex(v.key);
        const auto plain = fromHex(v.plain);
        cipher.init(key.data(), key.size());
        Block out{};
        cipher.encryptBlock(plain.data(), out.data());
        EXPECT_EQ(toHexUpper(out.data(), 16), v.cipher) << v.name;
        Block back{};
        cipher.decryptBlock(out.data(), back.data());
        EXPECT_TRUE(std::equal(back.begin(), back.end(), plain.begin())) << v.name;
    }
}

TEST(VxAESTwoProduct, KeySizeFollowsKeyLength) {
    const struct {
        std::size_t length;
        int keySize;
    } cases[] = {{0, 128}, {1, 128}, {16, 128}, {17, 192}, {24, 192}, {25, 256}, {32, 256}};
    std::array<std::uint8_t, 32> key{};
    VxAESTwo cipher;
    for (const auto& c : cases) {
        cipher.init(key.data(), c.length);
        EXPECT_EQ(cipher.context().keySize, c.keySize) << c.length;
    }
    EXPECT_THROW(cipher.init(key.data(), 33), std::invalid_argument);

    // A 16-byte key and the same key padded with zeros to 32 bytes are different keys.
    for (int i = 0; i < 16; ++i) {
        key[i] = std::uint8_t(i + 1);
    }
    cipher.init(key.data(), 16);
    const auto subkeys128 = cipher.context().subkeys;
    Block zero{}, out128{}, out256{};
    cipher.encryptBlock(zero.data(), out128.data());
    cipher.init(key.data(), 32);
    EXPECT_NE(cipher.context().subkeys, subkeys128);
    cipher.encryptBlock(zero.data(), out256.data());
    EXPECT_NE(out128, out256);
}

TEST(VxAESTwoProduct, CbcChainingResetAndBurn) {
    std::array<std::uint8_t, 32> key{};
    for (int i = 0; i < 32; ++i) {
        key[i] = std::uint8_t(0xC3 ^ (i * 7));
    }
    VxAESTwo cipher;
    cipher.init(key.data(), key.size());

    // From a fresh context (no IV) the CBC step on zeros is the plain encryption of zeros,
    // and becomes the chaining value.
    Block zero{}, plainEnc{}, cbc{};
    cipher.encryptBlock(zero.data(), plainEnc.data());
    cipher.cbcEncryptBlock(zero.data(), cbc.data());
    EXPECT_EQ(cbc, plainEnc);
    EXPECT_EQ(cipher.context().chainingValue, plainEnc);

    // Encrypt several blocks with an IV; decrypt them in place block for block.
    Block iv{};
    for (int i = 0; i < 16; ++i) {
        iv[i] = std::uint8_t(100 + i);
    }
    std::vector<std::uint8_t> plain(16 * 5);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        plain[i] = std::uint8_t(i * 31 + 5);
    }
    cipher.init(key.data(), key.size(), iv.data());
    std::vector<std::uint8_t> data = plain;
    cipher.cbcEncrypt(data.data(), data.data(), data.size());
    // C(i) = E(P(i) xor C(i-1)), C(-1) = IV.
    Block prev = iv;
    for (std::size_t b = 0; b < 5; ++b) {
        Block mixed{}, expect{};
        for (int i = 0; i < 16; ++i) {
            mixed[i] = plain[16 * b + i] ^ prev[i];
        }
        cipher.encryptBlock(mixed.data(), expect.data());
        EXPECT_TRUE(std::equal(expect.begin(), expect.end(), data.begin() + 16 * b)) << b;
        std::copy(data.begin() + 16 * b, data.begin() + 16 * (b + 1), prev.begin());
    }
    cipher.reset();
    EXPECT_EQ(cipher.context().chainingValue, iv);
    for (std::size_t b = 0; b < 5; ++b) {
        cipher.cbcDecryptBlock(data.data() + 16 * b, data.data() + 16 * b);
    }
    EXPECT_EQ(data, plain);

    cipher.burn();
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&cipher.context());
    EXPECT_TRUE(std::all_of(raw, raw + sizeof(crypto::CipherContext),
                            [](std::uint8_t v) { return v == 0; }));
}

} // namespace

// The published digests and their hex form.
#include "crypto/digest.h"

#include <gtest/gtest.h>

#include <string>

using crypto::Digest;
using crypto::DigestType;

namespace {

struct DigestCase {
    DigestType type;
    const char* abc; // digest of "abc"
    const char* empty;
};

const DigestCase kCases[] = {
    {DigestType::MD5, "900150983cd24fb0d6963f7d28e17f72", "d41d8cd98f00b204e9800998ecf8427e"},
    {DigestType::SHA1, "a9993e364706816aba3e25717850c26c9cd0d89d",
     "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {DigestType::SHA224, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7",
     "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
    {DigestType::SHA256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {DigestType::SHA384,
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c8"
     "25a7",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898"
     "b95b"},
    {DigestType::SHA512,
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3fe"
     "ebbd454d4423643ce80e2a9ac94fa54ca49f",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877e"
     "ec2f63b931bd47417a81a538327af927da3e"},
    {DigestType::SHA512_224, "4634270f707b6a54daae7530460842e20e37ed265ceee9a43e8924aa",
     "6ed0dd02806fa89e25de060c19d3ac86cabb87d6a0ddd05c333b84f4"},
    {DigestType::SHA512_256, "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23",
     "c672b8d1ef56ed28ab87c3622c5114069bdd3ad7b8f9737498d0c01ecef0967a"},
};

TEST(Digest, PublishedVectorsOneShotAndIncremental) {
    const std::string abc = "abc";
    for (const auto& c : kCases) {
        EXPECT_EQ(crypto::toHex(Digest::of(c.type, abc.data(), abc.size())), c.abc);
        EXPECT_EQ(crypto::toHex(Digest::of(c.type, nullptr, 0)), c.empty);
        EXPECT_EQ(crypto::hexDigest(c.type, abc), c.abc);
        Digest d(c.type);
        d.update("a", 1);
        d.update("", 0);
        d.update("bc", 2);
        const auto bytes = d.finish();
        EXPECT_EQ(bytes.size(), crypto::digestSize(c.type));
        EXPECT_EQ(crypto::toHex(bytes), c.abc);
    }
}

TEST(Digest, HexIsLowercaseTwoDigitsPerByte) {
    const std::uint8_t bytes[] = {0x00, 0x0F, 0xA0, 0xFF, 0x5C};
    EXPECT_EQ(crypto::toHex(bytes, sizeof bytes), "000fa0ff5c");
    EXPECT_EQ(crypto::toHex(bytes, 0), "");
}

} // namespace

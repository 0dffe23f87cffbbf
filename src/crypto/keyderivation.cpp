/*
 * Turns a password into a key in two steps: PasswordKeyText() spells out three digests as hex, and
 * KeyFromText() hashes such a text with VxSHA. The Latin-1 overload widens its text and hands it
 * to the UTF-16 one.
 */
#include "crypto/keyderivation.h"

#include "crypto/digest.h"
#include "crypto/vxsha.h"

#include <openssl/crypto.h>
#include <vector>

namespace crypto {

std::string PasswordKeyText(std::string_view utf8Password) {
    return hexDigest(DigestType::SHA512, utf8Password) +
           hexDigest(DigestType::SHA256, utf8Password) +
           hexDigest(DigestType::SHA512_224, utf8Password);
}

std::array<std::uint8_t, 32> KeyFromText(std::u16string_view text) {
    const std::size_t length = text.size();
    std::vector<std::uint8_t> utf16le(2 * length);
    for (std::size_t i = 0; i < length; ++i) {
        utf16le[2 * i] = std::uint8_t(text[i]);
        utf16le[2 * i + 1] = std::uint8_t(text[i] >> 8);
    }
    VxSHA hash;
    // The count is length, not the buffer's 2 * length: five characters give ten bytes, of which
    // two whole characters and the low byte of the third are hashed.
    hash.update(utf16le.data(), length);
    OPENSSL_cleanse(utf16le.data(), utf16le.size());
    return hash.final();
}

std::array<std::uint8_t, 32> KeyFromText(std::string_view latin1Text) {
    std::u16string wide(latin1Text.size(), u'\0');
    for (std::size_t i = 0; i < latin1Text.size(); ++i) {
        // Going through uint8_t keeps 0xE9 at 0x00E9; a signed char would widen to 0xFFE9.
        wide[i] = char16_t(std::uint8_t(latin1Text[i]));
    }
    auto key = KeyFromText(std::u16string_view(wide));
    OPENSSL_cleanse(wide.data(), wide.size() * sizeof(char16_t));
    return key;
}

} // namespace crypto

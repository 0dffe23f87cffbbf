#pragma once
// From a password to the 32-byte cipher key of the file encryption.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace crypto {

// key2 + key3 + key4: the lowercase hex SHA-512, SHA-256 and SHA-512/224 digests of the
// password's UTF-8 bytes (248 characters).
std::string PasswordKeyText(std::string_view utf8Password);

// VxSHA over the first L bytes of the text's UTF-16LE form, L being the text's length in
// UTF-16 code units (so only about half of the text is hashed; stored files rely on it).
std::array<std::uint8_t, 32> KeyFromText(std::u16string_view text);
// The same for a text of Latin-1/ASCII characters, such as a key text.
std::array<std::uint8_t, 32> KeyFromText(std::string_view latin1Text);

} // namespace crypto

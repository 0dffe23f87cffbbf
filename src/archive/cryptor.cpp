#include "archive/cryptor.h"

#include <zlib.h>

namespace {

const z_crc_t* crcTable() {
    static const z_crc_t* table = get_crc_table();
    return table;
}

inline std::uint32_t crcByte(std::uint32_t crc, std::uint8_t byte) {
    return crcTable()[(crc ^ byte) & 0xff] ^ (crc >> 8);
}

} // namespace

void TCryptor::InitKeys(const QString& APassword) {
    keys_[0] = 0x12345678;
    keys_[1] = 0x23456789;
    keys_[2] = 0x34567890;
    const QByteArray password = APassword.toUtf8();
    for (const char c : password) {
        updateKeys(static_cast<std::uint8_t>(c));
    }
}

std::uint8_t TCryptor::streamByte() const {
    const std::uint32_t temp = (keys_[2] | 2) & 0xffff;
    return static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8);
}

void TCryptor::updateKeys(std::uint8_t plain) {
    keys_[0] = crcByte(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xff)) * 134775813u + 1;
    keys_[2] = crcByte(keys_[2], static_cast<std::uint8_t>(keys_[1] >> 24));
}

void TCryptor::EncryptByte(std::uint8_t& Value) {
    const std::uint8_t key = streamByte();
    updateKeys(Value);
    Value ^= key;
}

void TCryptor::DecryptByte(std::uint8_t& Value) {
    Value ^= streamByte();
    updateKeys(Value);
}

#pragma once
#include <QString>
#include <cstdint>

// The three keys of the traditional PKWARE zip encryption, updated by every plain byte.
class TCryptor {
public:
    // Starts the keys from the note's initial values and feeds them the password's UTF-8 bytes.
    void InitKeys(const QString& APassword);
    void EncryptByte(std::uint8_t& Value);
    void DecryptByte(std::uint8_t& Value);

private:
    std::uint8_t streamByte() const;
    void updateKeys(std::uint8_t plain);

    std::uint32_t keys_[3] = {0, 0, 0};
};

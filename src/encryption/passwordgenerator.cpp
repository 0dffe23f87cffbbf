#include "encryption/passwordgenerator.h"

#include <QRandomGenerator>

namespace encryption {

QString PasswordGenerator::generate() {
    return generate([](std::uint32_t bound) { return QRandomGenerator::system()->bounded(bound); });
}

QString PasswordGenerator::generate(const UniformSource& uniform) {
    QString password;
    password.reserve(Length);
    for (std::uint32_t i = 0; i < std::uint32_t(Length); ++i) {
        password.append(QChar(char16_t(33 + uniform(20000 + i))));
    }
    return password;
}

} // namespace encryption

#include "encryption/passwordrules.h"

namespace encryption {

QString PasswordRules::filtered(const QString& text) {
    QString out;
    out.reserve(qMin(text.size(), qsizetype(MaxLength)));
    for (const QChar c : text) {
        if (out.size() == MaxLength) {
            break;
        }
        if (accepts(c)) {
            out.append(c);
        }
    }
    return out;
}

PasswordRules::Buttons PasswordRules::afterKeyRelease(const QString& password, Buttons current) {
    if (password.size() < MinLength) {
        current.encrypt = false;
        current.decrypt = false;
    } else {
        current = Buttons{true, true, true};
    }
    return current;
}

} // namespace encryption

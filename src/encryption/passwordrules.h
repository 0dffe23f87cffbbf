#pragma once
// Rules of the password fields of the encryption windows.
#include <QString>

namespace encryption {

class PasswordRules {
public:
    static constexpr int MinLength = 6;
    static constexpr int MaxLength = 256;

    struct Buttons {
        bool encrypt = false;
        bool decrypt = false;
        bool stop = false;
    };

    // The field refuses the space character.
    static bool accepts(QChar c) { return c != QLatin1Char(' '); }
    // What the field holds after text is typed or pasted into it: spaces dropped, at most
    // MaxLength characters.
    static QString filtered(const QString& text);
    // Button states after a key release: below MinLength characters Encrypt and Decrypt are
    // off (Stop keeps its state); from MinLength on Encrypt, Decrypt and Stop are on.
    static Buttons afterKeyRelease(const QString& password, Buttons current);
};

} // namespace encryption

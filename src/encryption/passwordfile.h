#pragma once
// Password files: the password as the only line, UTF-8 with a byte-order mark, ended by
// CR LF; the chosen name always gets ".txt" appended; created with mode 0600.
#include <QByteArray>
#include <QString>

#include <functional>

namespace encryption {

class PasswordFile {
public:
    struct Result {
        bool ok = true;
        QString reason;   // the system's message on failure
        QString password; // the loaded password

        explicit operator bool() const { return ok; }
    };
    // Text decoding of the file's bytes (a byte-order mark decides; the program's shared
    // decoder is passed in by the window).
    using Decoder = std::function<QString(const QByteArray&)>;

    // chosenName + ".txt", also when chosenName already ends with ".txt".
    static QString fileNameFor(const QString& chosenName);
    // Writes the password file fileNameFor(chosenName); an empty password writes nothing.
    static Result save(const QString& chosenName, const QString& password);
    // Reads a password file: its text without the line break that ends the last line.
    static Result load(const QString& path, const Decoder& decode);
    static QString passwordFromText(const QString& text);
    // The bytes of a password file.
    static QByteArray contents(const QString& password);
};

} // namespace encryption

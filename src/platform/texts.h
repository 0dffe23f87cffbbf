#pragma once
// Every text the program builds itself (messages, questions, window titles, labels and hints
// that no language file holds) in English and Hungarian, from one table: texttable.cpp.
//
// Using a text: write its English form where it is shown, Texts::current().text("Cannot
// read %1."), and add the pair to texttable.cpp. Where one English form needs two Hungarian
// ones, give it a context: textIn("zip", "Close"). A window takes the interface language when
// it is created; work on a worker thread takes a Texts by value. A text looked up but missing
// from the table is shown in English and noted in missing(), which the tests check.
//
// Numbers, sizes and dates follow the program's own rules (platform/formats.h), never the
// system's locale.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform {

class Texts {
public:
    explicit Texts(bool english) : english_(english) {}

    // The interface language now (InterfaceLanguage::apply sets it; English until then).
    static Texts current();
    static void setCurrent(bool english);

    bool english() const { return english_; }

    // The text whose English form is english, in this language.
    QString text(const char* english) const;
    // The same for a text the table keeps under a context.
    QString textIn(const char* context, const char* english) const;
    // A text that is ours or someone else's (the system's reason for a failure, a GIO
    // message): the table's form when the table holds it, otherwise the text as it is.
    QString translate(const QString& text) const;

    // A size in bytes: "1 byte", "700 bytes", from 1024 bytes on one unit with two decimals
    // ("12.50 KiB", "2.93 GiB"), the same units in both languages.
    QString size(std::uint64_t bytes) const;

    // The English forms looked up since clearMissing() that the table does not hold, each once.
    static QStringList missing();
    static void clearMissing();

private:
    QString lookUp(const QString& key, const char* english) const;

    bool english_;
};

} // namespace platform

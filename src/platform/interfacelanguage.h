#pragma once
// The interface language, for the whole program: the program's own texts (Texts::current), and
// Qt's, which follow it only when told: the default QLocale (by which Qt and the shared MIME
// database name file types, "egyszerű szöveg" for text/plain) and Qt's own translations (the
// buttons of its dialogs, its file choosers). Called whenever the language is chosen.
class QLocale;

namespace platform {

class InterfaceLanguage {
public:
    static void apply(bool english);
    // The locale that stands for the language: en_US or hu_HU.
    static QLocale locale(bool english);
};

} // namespace platform

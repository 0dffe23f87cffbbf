#pragma once
// The built-in texts of the file operation engine and its windows (progress, questions,
// failure list, the engine's own reasons) in English and Hungarian. The language file holds
// the main window's texts; these have a table of their own. A text is looked up by its
// English form; one the table does not hold (a system's or GIO's message) stays as it is.
#include <QString>

namespace platform {

class OperationTexts {
public:
    explicit OperationTexts(bool english = true) : english_(english) {}

    bool english() const { return english_; }
    // The text whose English form is english, in this language.
    QString text(const char* english) const;
    QString translate(const QString& english) const;

private:
    bool english_;
};

} // namespace platform

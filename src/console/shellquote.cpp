#include "console/shellquote.h"

#include <algorithm>

namespace console {

namespace {

// Characters that mean nothing to the shell anywhere in a word. "=" is left out (a first word
// with it is an assignment), and so is "~" (a leading one is the home folder).
bool literal(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           QStringLiteral("_-.,/:@%+").contains(c);
}

} // namespace

QString ShellQuote::word(const QString& text) {
    if (!text.isEmpty() && std::all_of(text.begin(), text.end(), literal)) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString ShellQuote::name(const QString& name) {
    return word(name.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + name : name);
}

} // namespace console

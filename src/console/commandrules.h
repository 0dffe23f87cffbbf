#pragma once
// What the console window does with a command before running it: a few words are refused
// (they wait for a keyboard the window does not have, or never end), and two interactive
// programs open in a terminal of their own instead. All tests look for the word anywhere in
// the command, ignoring case: "tftp" counts as "ftp".
#include <QString>
#include <QStringList>

namespace console {

class CommandRules {
public:
    // The first refused word that the command contains, in the order "more", "cmd", "pause",
    // "-t", "godmod"; empty when there is none.
    static QString refusedWord(const QString& command);
    // The word in capitals followed by " out of order".
    static QString refusedMessage(const QString& word);

    enum class OwnWindow { None, Ftp, Diskpart };
    static OwnWindow ownWindow(const QString& command);
    // The program that opens in the terminal: ftp, or cfdisk for "diskpart".
    static QStringList program(OwnWindow window);
};

} // namespace console

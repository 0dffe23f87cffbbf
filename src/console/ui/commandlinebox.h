#pragma once
// The command-line box under the panels. Moving the cursor in a panel shows the name of the
// file under it here (an echo), until the user has a command of his own in the box: typed,
// picked from the list, recalled from the history or put together with the insertion keys.
// That text stays until it runs or is emptied. The drop-down lists the history, newest first,
// above the items of red.txt.
#include <QComboBox>
#include <QStringList>

class CommandLineBox : public QComboBox {
    Q_OBJECT
public:
    explicit CommandLineBox(QWidget* parent = nullptr);

    // Shows text unless the box holds a command of the user's.
    void echo(const QString& text);
    // Puts word into the command at the text cursor (at the end when the box did not have the
    // focus, in place of an echo), with a blank on either side, and gives the box the focus.
    void insert(const QString& word);
    // Shows a command of the history or of the list as the user's.
    void showCommand(const QString& command);
    // Whether the text is the user's own rather than an echo.
    bool composed() const { return composed_; }
    // The command ran: the text that follows may be echoed over again.
    void commandRan() { composed_ = false; }

    // The history entries above the list's items (which are added with addItems).
    void setHistory(const QStringList& entries);

Q_SIGNALS:
    // The user changed the text by hand (a walk through the history ends).
    void edited();

private:
    int historyCount_ = 0;   // the first items of the list
    bool separator_ = false; // one follows them
    bool composed_ = false;
};

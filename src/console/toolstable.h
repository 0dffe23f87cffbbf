#pragma once
// The tools toolbar: 29 buttons that start system tools, then the refresh button, in a fixed
// order with fixed hints. Which Linux programs a button tries, and its icon, come from a data
// file a packager can edit ("tools.conf"):
//
//   [TaskManagerButtonName]
//   icon = utilities-system-monitor      (icon theme names, the first the theme has wins)
//   try = gnome-system-monitor           (programs in the order they are tried)
//   try = terminal: htop                 (runs in the terminal emulator)
//   try = default: text/plain            (the default application for a MIME type)
//
// A program is an argument vector written as in a shell (quotes group words) but never run by
// one. Lines beginning with "#" or ";" are comments.
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace console {

struct ToolButton {
    enum class Kind { Programs, Terminal, Refresh };
    int tag = 0;
    const char* name = ""; // the button's object name
    const char* hint = ""; // the designed hint; "\r" breaks a line
    int hintLine = 0;      // the language table's line for the hint
    Kind kind = Kind::Programs;
};

class ToolsTable {
public:
    static constexpr const char* FileName = "tools.conf";

    // The 30 buttons in toolbar order.
    static const std::vector<ToolButton>& buttons();

    static ToolsTable parse(const QString& text);
    // A missing or unreadable file gives an empty table.
    static ToolsTable load(const QString& path);

    QStringList icons(const QString& button) const;
    QStringList programs(const QString& button) const;
    bool isEmpty() const { return entries_.empty(); }

private:
    struct Entry {
        QStringList icons;
        QStringList programs;
    };
    std::map<QString, Entry> entries_; // by lower-case button name
};

} // namespace console

// The tools toolbar's table and starting a tool: the first installed program of its list,
// else a message naming all that were tried.
#include "console/programlookup.h"
#include "console/toolstable.h"
#include "console/toolstarter.h"
#include "settings/languagetable.h"
#include "support/fakelauncher.h"
#include "support/fifowatch.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using console::ToolButton;
using console::ToolsTable;
using console::ToolStarter;

TEST(ToolsTable, ThirtyButtonsInTheirOrder) {
    const std::vector<ToolButton>& buttons = ToolsTable::buttons();
    ASSERT_EQ(buttons.size(), 30u);
    QSet<QString> names;
    for (std::size_t i = 0; i < 29; ++i) {
        EXPECT_EQ(buttons[i].tag, int(i));
        EXPECT_EQ(buttons[i].hintLine, 120 + int(i));
        names.insert(QString::fromLatin1(buttons[i].name));
    }
    EXPECT_EQ(names.size(), 29);
    EXPECT_STREQ(buttons[2].name, "CMDToolButton");
    EXPECT_EQ(buttons[2].kind, ToolButton::Kind::Terminal);
    EXPECT_STREQ(buttons[28].name, "CalcToolButton");
    EXPECT_EQ(buttons[29].tag, 30);
    EXPECT_EQ(buttons[29].kind, ToolButton::Kind::Refresh);
    EXPECT_EQ(buttons[29].hintLine, 149);
}

TEST(ToolsTable, Parsing) {
    const ToolsTable table = ToolsTable::parse(QStringLiteral(
        "# comment\n[calctoolbutton]\nicon = accessories-calculator\n; another comment\n"
        "try = gnome-calculator\ntry=kcalc\ntry =\nnonsense line\n[Other]\ntry = x\n"));
    EXPECT_EQ(table.icons("CalcToolButton"), QStringList{"accessories-calculator"});
    EXPECT_EQ(table.programs("CalcToolButton"), (QStringList{"gnome-calculator", "kcalc"}));
    EXPECT_EQ(table.programs("other"), QStringList{"x"});
    EXPECT_TRUE(table.programs("GodModeToolButton").isEmpty());
    EXPECT_TRUE(ToolsTable::load(QString()).isEmpty());
}

TEST(ToolsTable, APipeOrADeviceIsNoTable) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(ToolsTable::FileName);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    {
        const FifoWatch watch(QFile::encodeName(pipe));
        EXPECT_TRUE(ToolsTable::load(pipe).isEmpty());
        EXPECT_FALSE(watch.opened());
    }
    // A device has no size to check: it is not read at all.
    const QString zero = dir.filePath(QStringLiteral("zero.conf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    EXPECT_TRUE(ToolsTable::load(zero).isEmpty());
}

TEST(ToolsTable, ShippedTableCoversEveryToolButton) {
    const ToolsTable table =
        ToolsTable::load(QStringLiteral(TANDREL_SOURCE_DATA "/") + ToolsTable::FileName);
    for (const ToolButton& button : ToolsTable::buttons()) {
        SCOPED_TRACE(button.name);
        EXPECT_FALSE(table.icons(button.name).isEmpty());
        if (button.kind == ToolButton::Kind::Programs) {
            EXPECT_GE(table.programs(button.name).size(), 2);
            for (const QString& entry : table.programs(button.name)) {
                EXPECT_FALSE(ToolStarter::argumentsOf(entry).isEmpty()) << entry.toStdString();
            }
        }
    }
}

// The hints say what a button starts here, in both language files and built in: none names a
// tool of another system.
TEST(ToolsTable, HintsNameWhatTheButtonsStartHere) {
    const QStringList foreign = {"Windows",
                                 "God Mode",
                                 "Master Control Panel",
                                 "PowerShell ISE",
                                 "PowerShell Ise",
                                 "DirectX",
                                 "MMC",
                                 "UAC",
                                 "Defender",
                                 "SystemProperties",
                                 "Programs and features"};
    for (const bool english : {true, false}) {
        LanguageTable language;
        ASSERT_TRUE(language.loadFile(
            QStringLiteral(TANDREL_SOURCE_DATA "/") + LanguageTable::fileName(english), english));
        for (const ToolButton& button : ToolsTable::buttons()) {
            if (button.kind == ToolButton::Kind::Refresh) {
                continue;
            }
            for (const QString& hint :
                 {language.text(button.hintLine), QString::fromUtf8(button.hint)}) {
                SCOPED_TRACE(hint.toStdString());
                EXPECT_FALSE(hint.trimmed().isEmpty());
                for (const QString& name : foreign) {
                    EXPECT_FALSE(hint.contains(name, Qt::CaseInsensitive)) << name.toStdString();
                }
            }
        }
    }
}

TEST(ToolStarter, EntriesAreSplitLikeAShellWouldWithoutOne) {
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"gnome-calculator", {"gnome-calculator"}},
        {"  systemsettings   kcm_clock ", {"systemsettings", "kcm_clock"}},
        {"terminal: htop -d 5", {"htop", "-d", "5"}},
        {"sh -c \"a; read -r -p 'Enter closes.' _\"",
         {"sh", "-c", "a; read -r -p 'Enter closes.' _"}},
        {"x 'one \"two\"' \"a\\\"b\" c\\ d ''", {"x", "one \"two\"", "a\"b", "c d", ""}},
        {"", {}},
    };
    for (const auto& [entry, argv] : cases) {
        EXPECT_EQ(ToolStarter::argumentsOf(entry), argv) << entry.toStdString();
    }
}

namespace {

// A starter whose launcher knows the programs in installed and whose lookup finds the ones in
// onPath under /usr/bin. text/plain's default application is gedit; text/x-vi's is vi, whose
// desktop entry asks for a terminal.
ToolStarter starterWith(platform::FakeLauncher& launcher, const QStringList& installed,
                        const QStringList& onPath) {
    launcher.installed = installed;
    return ToolStarter(
        {launcher, console::Terminal(launcher, QString()),
         [onPath](const QString& program) {
             return onPath.contains(program) ? "/usr/bin/" + program : QString();
         },
         [](const QString& mime) {
             if (mime == QLatin1String("text/plain")) {
                 return platform::DefaultApplication{{"gedit", "--new-window"}, false};
             }
             if (mime == QLatin1String("text/x-vi")) {
                 return platform::DefaultApplication{{"vi"}, true};
             }
             return platform::DefaultApplication{};
         }});
}

// What xterm is started with to run program, kept open as hold says.
QString inXterm(const QStringList& program, console::Terminal::Hold hold) {
    return console::Terminal::argvFor(
               "xterm", console::Terminal::heldProgram(program, hold, "exit status",
                                                       "Press a key to close this window."))
        .join(' ');
}

} // namespace

TEST(ToolStarter, TriesInOrder) {
    QTemporaryDir dir;
    const QString at = QLatin1Char('@') + dir.path();
    using Hold = console::Terminal::Hold;
    struct Case {
        const char* name;
        QStringList installed; // programs the launcher finds
        QStringList onPath;    // programs found for the terminal
        QStringList programs;
        bool started;
        QString command;
        QStringList tried;
    };
    const std::vector<Case> cases = {
        {"first installed",
         {"kcalc"},
         {},
         {"gnome-calculator", "kcalc", "xcalc"},
         true,
         "kcalc" + at,
         {"gnome-calculator"}},
        {"arguments and quotes",
         {"gnome-control-center"},
         {},
         {"gnome-control-center 'date time'"},
         true,
         "gnome-control-center date time" + at,
         {}},
        {"in the terminal, kept open when it fails",
         {"xterm"},
         {"htop"},
         {"plasma-systemmonitor", "terminal: htop -d 5"},
         true,
         inXterm({"/usr/bin/htop", "-d", "5"}, Hold::OnFailure) + at,
         {"plasma-systemmonitor"}},
        {"a report kept open until a key",
         {"xterm"},
         {"lscpu"},
         {"terminal-hold: inxi -F", "terminal-hold: lscpu"},
         true,
         inXterm({"/usr/bin/lscpu"}, Hold::Always) + at,
         {"terminal-hold: inxi -F"}},
        {"terminal program missing",
         {"xterm"},
         {},
         {"terminal: htop", "terminal: top"},
         false,
         {},
         {"terminal: htop", "terminal: top"}},
        {"sudo needs the program it runs",
         {"xterm"},
         {"sudo"},
         {"terminal-hold: sudo ufw status", "terminal-hold: sudo -l"},
         true,
         inXterm({"/usr/bin/sudo", "-l"}, Hold::Always) + at,
         {"terminal-hold: sudo ufw status"}},
        {"default application",
         {"gedit"},
         {},
         {"default: text/plain", "kate"},
         true,
         "gedit --new-window" + at,
         {}},
        {"default application that asks for a terminal",
         {"xterm", "vi"},
         {"vi"},
         {"default: text/x-vi", "kate"},
         true,
         inXterm({"/usr/bin/vi"}, Hold::OnFailure) + at,
         {}},
        {"default terminal application not installed",
         {"xterm", "kate"},
         {},
         {"default: text/x-vi", "kate"},
         true,
         "kate" + at,
         {"default: text/x-vi"}},
        {"nothing installed",
         {},
         {},
         {"a", "b c", "default: image/x-none"},
         false,
         {},
         {"a", "b c", "default: image/x-none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::FakeLauncher launcher;
        const ToolStarter starter = starterWith(launcher, c.installed, c.onPath);
        const ToolStarter::Result result = starter.start(c.programs, dir.path());
        EXPECT_EQ(result.started, c.started);
        EXPECT_EQ(launcher.commands, c.command.isEmpty() ? QStringList() : QStringList{c.command});
        EXPECT_EQ(result.tried, c.tried);
    }
}

TEST(ToolStarter, EveryShippedButtonSaysSoWhenItsProgramsAreMissing) {
    // A terminal and the shell are there, nothing else: no button may start a terminal that
    // only reports "not found" and closes.
    QTemporaryDir dir;
    const ToolsTable table =
        ToolsTable::load(QStringLiteral(TANDREL_SOURCE_DATA "/") + ToolsTable::FileName);
    for (const ToolButton& button : ToolsTable::buttons()) {
        if (button.kind != ToolButton::Kind::Programs) {
            continue;
        }
        SCOPED_TRACE(button.name);
        platform::FakeLauncher launcher;
        const ToolStarter starter = starterWith(launcher, {"xterm"}, {"sh", "bash"});
        const ToolStarter::Result result = starter.start(table.programs(button.name), dir.path());
        EXPECT_FALSE(result.started);
        EXPECT_TRUE(launcher.commands.isEmpty()) << launcher.commands.join('\n').toStdString();
        EXPECT_EQ(result.tried.size(), table.programs(button.name).size());
    }
}

TEST(ProgramLookup, PathThenTheSbinFoldersAndWhatSudoRuns) {
    QTemporaryDir dir;
    QFile program(dir.filePath("tandrel-tool"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toUtf8());
    EXPECT_EQ(console::ProgramLookup::find("tandrel-tool"), dir.filePath("tandrel-tool"));
    EXPECT_EQ(console::ProgramLookup::find(dir.filePath("tandrel-tool")),
              dir.filePath("tandrel-tool"));
    EXPECT_EQ(console::ProgramLookup::find("tandrel-no-such-tool"), QString());
    EXPECT_EQ(console::ProgramLookup::find(dir.filePath("gone")), QString());
    qputenv("PATH", path);

    const std::vector<std::pair<QStringList, QStringList>> cases = {
        {{"htop", "-d", "5"}, {"htop"}},
        {{"sudo", "ufw", "status"}, {"sudo", "ufw"}},
        {{"/usr/bin/pkexec", "--disable-internal-agent", "gparted"},
         {"/usr/bin/pkexec", "gparted"}},
        {{"sudo", "-l"}, {"sudo"}},
        {{}, {}},
    };
    for (const auto& [argv, needed] : cases) {
        EXPECT_EQ(console::ProgramLookup::needed(argv), needed) << argv.join(' ').toStdString();
    }
}

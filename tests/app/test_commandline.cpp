#include "app/commandline.h"
#include "settings/configfile.h"
#include "support/fakevolumes.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// A file system of a few paths under /home/user.
CommandLine::Kind kindOf(const QString& path) {
    static const QSet<QString> folders = {"/home/user", "/home/user/My Files", "/srv/data",
                                          "/home/user/árvíztűrő", "/"};
    static const QSet<QString> files = {"/home/user/notes.txt"};
    if (folders.contains(path)) {
        return CommandLine::Kind::Folder;
    }
    return files.contains(path) ? CommandLine::Kind::File : CommandLine::Kind::Missing;
}

CommandLine parse(const QStringList& args) {
    return CommandLine::parse(QStringList{"tandrel"} + args, "/home/user", kindOf);
}

} // namespace

TEST(CommandLine, FoldersPathsAndUris) {
    struct Case {
        QStringList args;
        QStringList folders;
        int messages;
    };
    const Case cases[] = {
        {{}, {}, 0},
        {{"/srv/data"}, {"/srv/data"}, 0},
        {{"/srv/data", "/home/user"}, {"/srv/data", "/home/user"}, 0},
        // Relative paths lie in the folder the program was started in.
        {{"My Files", "."}, {"/home/user/My Files", "/home/user"}, 0},
        {{"/srv/data/"}, {"/srv/data"}, 0},
        // Desktops pass URIs with escapes.
        {{"file:///home/user/My%20Files"}, {"/home/user/My Files"}, 0},
        {{"file:///home/user/%C3%A1rv%C3%ADzt%C5%B1r%C5%91"}, {"/home/user/árvíztűrő"}, 0},
        {{"file://localhost/srv/data"}, {"/srv/data"}, 0},
        // A file opens the folder that holds it.
        {{"/home/user/notes.txt"}, {"/home/user"}, 0},
        // What cannot be opened is left out with a word on standard error.
        {{"/no/such/folder", "/srv/data"}, {"/srv/data"}, 1},
        {{"sftp://host/srv", "file://otherhost/srv/data"}, {}, 2},
        {{"/srv/data", "/home/user", "/"}, {"/srv/data", "/home/user"}, 1},
        // After "--" a name that looks like an option is a folder.
        {{"--", "-x"}, {}, 1},
        // An instance started as administrator: the ready file is an option, not a folder.
        {{"--ready-file=/run/user/1000/tandrel/elevated-1", "--", "/srv/data"}, {"/srv/data"}, 0},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.args);
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(line.mode, CommandLine::Mode::Run);
        EXPECT_EQ(line.folders, c.folders);
        EXPECT_EQ(line.messages.size(), c.messages) << line.messages.join('|').toStdString();
        EXPECT_EQ(line.readyFile, c.args.value(0).startsWith("--ready-file=")
                                      ? QString("/run/user/1000/tandrel/elevated-1")
                                      : QString());
    }
}

TEST(CommandLine, AFileNamedGetsTheCursorInTheFolderThatHoldsIt) {
    const CommandLine line = parse({"/srv/data", "/home/user/notes.txt"});
    EXPECT_EQ(line.folders, (QStringList{"/srv/data", "/home/user"}));
    EXPECT_EQ(line.items, (QStringList{QString(), "/home/user/notes.txt"}));
}

TEST(CommandLine, HelpVersionAndUnknownOptions) {
    struct Case {
        QStringList args;
        CommandLine::Mode mode;
        bool textOnly;
    };
    const Case cases[] = {
        {{"--help"}, CommandLine::Mode::Help, true},
        {{"-h", "/srv/data"}, CommandLine::Mode::Help, true},
        {{"/srv/data", "--version"}, CommandLine::Mode::Version, true},
        {{"-v"}, CommandLine::Mode::Version, true},
        {{"--frobnicate"}, CommandLine::Mode::Error, false},
        {{"--", "--help"}, CommandLine::Mode::Run, false},
        {{"--new-window", "/srv/data"}, CommandLine::Mode::Run, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(parse(c.args).mode, c.mode);
        EXPECT_EQ(CommandLine::wantsTextOnly(QStringList{"tandrel"} + c.args), c.textOnly);
    }
    EXPECT_TRUE(parse({"--frobnicate"}).messages.value(0).contains("--frobnicate"));
    EXPECT_TRUE(parse({"--new-window"}).newWindow);
    EXPECT_FALSE(parse({"/srv/data"}).newWindow);
    // After "--" it is a folder's name.
    EXPECT_FALSE(parse({"--", "--new-window"}).newWindow);
    EXPECT_EQ(CommandLine::versionText(), QStringLiteral("Tandrel " TANDREL_VERSION "\n"));
    const QString help = CommandLine::helpText("tandrel", "/cfg/vxcmd.ini", "/usr/share/tandrel");
    EXPECT_TRUE(help.startsWith("Usage: tandrel [--new-window] [FOLDER [FOLDER]]\n"));
    EXPECT_TRUE(help.contains("--new-window"));
    EXPECT_TRUE(help.contains("/cfg/vxcmd.ini"));
    EXPECT_TRUE(help.contains("Language files: /usr/share/tandrel\n"));
}

TEST(CommandLine, AStartFolderReplacesThePanelsStoredPlace) {
    platform::FakeVolumes volumes;
    platform::Volume root;
    root.mountPoint = "/";
    platform::Volume media;
    media.mountPoint = "/media/usb";
    volumes.list = {{root, platform::SpaceInfo{}}, {media, platform::SpaceInfo{}}};
    PanelSetting panel;
    panel.folder = "/srv/data";
    panel.currentItem = "/srv/data/old.txt";
    CommandLine::applyStartFolder(panel, "/media/usb/photos", volumes);
    EXPECT_EQ(panel.folder, "/media/usb/photos");
    EXPECT_EQ(panel.drive, "/media/usb");
    EXPECT_EQ(panel.currentItem, "/media/usb/photos");
}

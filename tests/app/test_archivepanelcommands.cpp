// The main window's commands on a panel inside an archive: F5 out of it and into it, F6 out,
// F7, F8, F3 and F4 on private copies, the password question, and the commands that are off
// while the panel is in one.
#include "mainformfixture.h"

#include "archivefs/archivecache.h"
#include "archivefs/archivepasswords.h"
#include "viewer/ui/imageform.h"

#include "support/ziptestsupport.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

namespace {

class ArchivePanelCommandsTest : public MainFormFixture {
protected:
    ArchivePanelCommandsTest() {
        archivefs::ArchiveCache::clear();
        archivefs::ArchivePasswords::clear();
        addVolume("/");
        makeTree({"left/", "right/", "src/tree/d/"});
        ziptest::writeFile(path("src/tree/a.txt"), "alpha\n");
        ziptest::writeFile(path("src/tree/d/b.txt"), "beta\n");
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
    }

    void tool(const QString& program, const QStringList& arguments) {
        const ziptest::ToolResult r = ziptest::runTool(program, arguments, path("src"));
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    }

    // The left panel goes into folder (an archive path) and waits there.
    void enter(MainForm& form, const QString& folder) {
        form.leftPanel()->panel().readFolder(folder);
        settle(form);
        ASSERT_TRUE(form.leftPanel()->panel().state().inArchive());
    }

    // Runs action; when a viewer opens meanwhile, its file's content is read and it is closed.
    QByteArray viewedContent(MainForm& form, QAction* action) {
        QByteArray content = "<no viewer>";
        bool done = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, &form, [&] {
            auto* window = qobject_cast<TImageForm*>(QApplication::activeModalWidget());
            if (!window) {
                return;
            }
            poll.stop();
            content = ziptest::readFile(window->fileName());
            viewedFile = window->fileName();
            window->close();
            done = true;
        });
        poll.start();
        action->trigger();
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return content;
    }

    QString viewedFile;
};

TEST_F(ArchivePanelCommandsTest, F5ExtractsTheMarkedEntriesIntoTheOtherPanelsFolder) {
    tool(QStringLiteral("tar"),
         {QStringLiteral("czf"), path("left/t.tar.gz"), QStringLiteral("tree")});
    auto form = startForm();
    enter(*form, path("left/t.tar.gz/tree/"));
    selectInLeftPanel(*form, {QStringLiteral("d"), QStringLiteral("a.txt")});
    dialogs.messageAnswers = {platform::Yes};
    form->copyAction->trigger();
    settle(*form);
    EXPECT_EQ(ziptest::readFile(path("right/a.txt")), QByteArray("alpha\n"));
    EXPECT_EQ(ziptest::readFile(path("right/d/b.txt")), QByteArray("beta\n"));
    // The question is the copy question, naming the archive's folder and the target.
    ASSERT_FALSE(dialogs.messages().isEmpty());
    EXPECT_TRUE(dialogs.messages().front().contains(path("left/t.tar.gz/tree/")));
    EXPECT_TRUE(dialogs.messages().front().contains(path("right/")));
    // The target panel shows what came.
    EXPECT_GE(rowOf(form->rightPanel(), QStringLiteral("d")), 0);
    EXPECT_GE(rowOf(form->rightPanel(), QStringLiteral("a.txt")), 0);
}

TEST_F(ArchivePanelCommandsTest, F5AsksThePasswordOfAnEncryptedZipOnce) {
    tool(QStringLiteral("zip"),
         {QStringLiteral("-qr"), QStringLiteral("-P"), QStringLiteral("secret"), path("left/t.zip"),
          QStringLiteral("tree")});
    auto form = startForm();
    enter(*form, path("left/t.zip/tree/"));
    selectInLeftPanel(*form, {QStringLiteral("a.txt")});
    dialogs.messageAnswers = {platform::Yes, platform::Yes};
    dialogs.inputAnswers = {QStringLiteral("secret")};
    form->copyAction->trigger();
    settle(*form);
    EXPECT_EQ(ziptest::readFile(path("right/a.txt")), QByteArray("alpha\n"));
    int questions = 0;
    for (const platform::ScriptedDialogs::Call& call : dialogs.calls) {
        if (call.kind == platform::ScriptedDialogs::Kind::InputText) {
            ++questions;
            EXPECT_EQ(call.title, QStringLiteral("Archive password"));
            EXPECT_TRUE(call.text.contains(path("left/t.zip")));
        }
    }
    EXPECT_EQ(questions, 1);

    // The next extraction from the same archive asks nothing.
    selectInLeftPanel(*form, {QStringLiteral("d")});
    form->copyAction->trigger();
    settle(*form);
    EXPECT_EQ(ziptest::readFile(path("right/d/b.txt")), QByteArray("beta\n"));
    int after = 0;
    for (const platform::ScriptedDialogs::Call& call : dialogs.calls) {
        after += call.kind == platform::ScriptedDialogs::Kind::InputText ? 1 : 0;
    }
    EXPECT_EQ(after, 1);
}

// The entries of an archive as bsdtar lists them.
QStringList listed(const QString& archive) {
    const ziptest::ToolResult r = ziptest::runTool(
        QStringLiteral("bsdtar"), {QStringLiteral("-tf"), archive}, QDir::tempPath());
    return QString::fromUtf8(r.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(ArchivePanelCommandsTest, F5IntoAnArchivePanelAddsTheMarkedItemsAndTheListShowsThem) {
    tool(QStringLiteral("zip"),
         {QStringLiteral("-qr"), path("right/t.zip"), QStringLiteral("tree")});
    ziptest::writeFile(path("left/x.txt"), "x\n");
    auto form = startForm();
    form->rightPanel()->panel().readFolder(path("right/t.zip/tree/"));
    settle(*form);
    selectInLeftPanel(*form, {QStringLiteral("x.txt")});
    dialogs.messageAnswers = {platform::Yes};
    form->copyAction->trigger();
    settle(*form);
    ASSERT_FALSE(dialogs.messages().isEmpty());
    EXPECT_TRUE(dialogs.messages().front().contains(path("right/t.zip/tree/")));
    EXPECT_TRUE(listed(path("right/t.zip")).contains(QStringLiteral("tree/x.txt")));
    EXPECT_TRUE(listed(path("right/t.zip")).contains(QStringLiteral("tree/d/b.txt")));
    EXPECT_GE(rowOf(form->rightPanel(), QStringLiteral("x.txt")), 0);
}

TEST_F(ArchivePanelCommandsTest, F8F7AndF6ChangeTheArchiveAndThePanelFollows) {
    tool(QStringLiteral("tar"),
         {QStringLiteral("czf"), path("left/t.tar.gz"), QStringLiteral("tree")});
    auto form = startForm();
    enter(*form, path("left/t.tar.gz/tree/"));

    // F8, after the question.
    selectInLeftPanel(*form, {QStringLiteral("a.txt")});
    dialogs.messageAnswers = {platform::Yes};
    form->deleteAction->trigger();
    settle(*form);
    EXPECT_EQ(rowOf(form->leftPanel(), QStringLiteral("a.txt")), -1);
    EXPECT_FALSE(listed(path("left/t.tar.gz")).contains(QStringLiteral("tree/a.txt")));
    EXPECT_TRUE(listed(path("left/t.tar.gz")).contains(QStringLiteral("tree/d/b.txt")));

    // F7: a folder of the typed name; a name the folder has is refused.
    dialogs.inputAnswers = {QStringLiteral("made")};
    form->newFolderAction->trigger();
    settle(*form);
    ASSERT_GE(rowOf(form->leftPanel(), QStringLiteral("made")), 0);
    // The cursor goes to the new folder, as with F7 on disk.
    EXPECT_TRUE(waitUntil([&] {
        return form->leftPanel()->list()->currentIndex().row() ==
               rowOf(form->leftPanel(), QStringLiteral("made"));
    }));
    dialogs.inputAnswers = {QStringLiteral("made")};
    const QByteArray before = ziptest::readFile(path("left/t.tar.gz"));
    form->newFolderAction->trigger();
    settle(*form);
    EXPECT_EQ(ziptest::readFile(path("left/t.tar.gz")), before);
    EXPECT_TRUE(dialogs.messages().back().contains(QStringLiteral("made")));

    // F6 out: extracted into the other panel's folder, then gone from the archive.
    selectInLeftPanel(*form, {QStringLiteral("d")});
    dialogs.messageAnswers = {platform::Yes};
    form->moveAction->trigger();
    settle(*form);
    settle(*form);
    EXPECT_EQ(ziptest::readFile(path("right/d/b.txt")), QByteArray("beta\n"));
    EXPECT_TRUE(waitUntil([&] { return rowOf(form->leftPanel(), QStringLiteral("d")) == -1; }));
    for (const QString& entry : listed(path("left/t.tar.gz"))) {
        EXPECT_FALSE(entry.startsWith(QStringLiteral("tree/d"))) << entry.toStdString();
    }
}

TEST_F(ArchivePanelCommandsTest, F3ViewsAPrivateCopyThatGoesWhenTheViewerCloses) {
    tool(QStringLiteral("zip"),
         {QStringLiteral("-qr"), path("left/t.zip"), QStringLiteral("tree")});
    auto form = startForm();
    enter(*form, path("left/t.zip/tree/"));
    selectInLeftPanel(*form, {QStringLiteral("a.txt")});
    EXPECT_EQ(viewedContent(*form, form->viewAction), QByteArray("alpha\n"));
    EXPECT_FALSE(viewedFile.startsWith(dir.path()));
    EXPECT_TRUE(viewedFile.endsWith(QStringLiteral("/a.txt")));
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(viewedFile); }));
}

TEST_F(ArchivePanelCommandsTest, F4EditsAPrivateCopyAndASaveIsPutBackWhenTheAnswerIsYes) {
    tool(QStringLiteral("zip"),
         {QStringLiteral("-qr"), path("left/t.zip"), QStringLiteral("tree")});
    auto form = startForm();
    enter(*form, path("left/t.zip/tree/"));
    selectInLeftPanel(*form, {QStringLiteral("a.txt")});
    form->editAction->trigger();
    ASSERT_TRUE(waitUntil([&] { return !launcher.openedAs.isEmpty(); }));
    const QString opened = launcher.openedAs.front();
    ASSERT_TRUE(opened.startsWith(QStringLiteral("text/plain ")));
    const QString copy = opened.mid(11);
    EXPECT_FALSE(copy.startsWith(dir.path()));
    EXPECT_EQ(ziptest::readFile(copy), QByteArray("alpha\n"));
    const auto inArchive = [&] {
        return ziptest::runTool(
                   QStringLiteral("unzip"),
                   {QStringLiteral("-p"), path("left/t.zip"), QStringLiteral("tree/a.txt")},
                   dir.path())
            .output;
    };

    // The editor saves the way many do: a new file renamed over the old one.
    dialogs.messageAnswers = {platform::Yes};
    ziptest::writeFile(copy + QStringLiteral(".new"), "edited\n");
    ASSERT_EQ(::rename(QFile::encodeName(copy + QStringLiteral(".new")).constData(),
                       QFile::encodeName(copy).constData()),
              0);
    ASSERT_TRUE(waitUntil([&] { return inArchive() == "edited\n"; }));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().front().contains(QStringLiteral("a.txt")));
    EXPECT_TRUE(dialogs.messages().front().contains(path("left/t.zip/tree")));
    EXPECT_TRUE(listed(path("left/t.zip")).contains(QStringLiteral("tree/d/b.txt")));
    settle(*form);

    // A second save asks again; No leaves the archive as it is.
    dialogs.messageAnswers = {platform::No};
    ziptest::writeFile(copy, "edited twice\n");
    ASSERT_TRUE(waitUntil([&] { return dialogs.messages().size() == 2; }));
    settle(*form);
    EXPECT_EQ(inArchive(), QByteArray("edited\n"));
}

TEST_F(ArchivePanelCommandsTest, CommandsWithoutMeaningInsideAnArchiveAreOffThere) {
    tool(QStringLiteral("zip"),
         {QStringLiteral("-qr"), path("left/t.zip"), QStringLiteral("tree")});
    auto form = startForm();
    form->setActivePanel(form->leftPanel());
    EXPECT_TRUE(form->renameAction->isEnabled());
    enter(*form, path("left/t.zip/"));
    for (QAction* action :
         {form->renameAction, form->propertiesAction, form->attributesAction, form->checksumAction,
          form->zipAction, form->encryptAction, form->clipboardCopyAction}) {
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    // The other panel on a folder: on again.
    form->setActivePanel(form->rightPanel());
    EXPECT_TRUE(form->renameAction->isEnabled());
    form->setActivePanel(form->leftPanel());
    EXPECT_FALSE(form->renameAction->isEnabled());
    form->leftPanel()->panel().goUp(false);
    settle(*form);
    EXPECT_TRUE(form->renameAction->isEnabled());
}

} // namespace

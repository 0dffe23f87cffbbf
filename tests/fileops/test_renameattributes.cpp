#include "commandsfixture.h"

#include "fileops/attributeeditor.h"
#include "fileops/commandtexts.h"
#include "fileops/ui/attrform.h"
#include "fileops/ui/renameeditor.h"
#include "platform/accounts.h"
#include "platform/attributes.h"
#include "platform/openforwriting.h"
#include "platform/systemerror.h"
#include "support/filetrees.h"
#include "support/vfatmount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimeEdit>
#include <sys/mount.h>
#include <sys/stat.h>

class RenameTest : public CommandsFixture {
protected:
    RenameTest() {
        makeFolder("left/folder/inner");
        makeFile("left/a.txt", "old a");
        makeFile("left/b.txt", "old b");
        show(left, path("left"));
        show(right, path("right"));
    }
    QByteArray content(const QString& relative) const {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(RenameTest, F9OpensTheEditorWithTheFullName) {
    left.selectRow(rowOf(left, "a.txt"));
    renamer->AtnevezesProc(&left);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(left.panel().state().renaming);
    EXPECT_FALSE(renamer->editor()->isHidden());
    EXPECT_EQ(renamer->editor()->text(), "a.txt");
    Q_EMIT renamer->editor()->accepted("c.txt");
    ASSERT_TRUE(settle());
    EXPECT_FALSE(left.panel().state().renaming);
    EXPECT_EQ(content("left/c.txt"), "old a");
    EXPECT_EQ(left.panel().state().entries[size_t(left.currentRow())].RealName, "c.txt");
}

TEST_F(RenameTest, NoEditorOnTheParentRow) {
    left.selectRow(rowOf(left, ".."));
    renamer->AtnevezesProc(&left);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(left.panel().state().renaming);
    EXPECT_TRUE(renamer->editor()->isHidden());
}

TEST_F(RenameTest, RenamingOntoAnExistingFileAsksAndReplacesEvenReadOnly) {
    ASSERT_EQ(::chmod(QFile::encodeName(path("left/b.txt")).constData(), 0444), 0);
    left.selectRow(rowOf(left, "a.txt"));
    dialogs.messageAnswers = {platform::No};
    renamer->edited(&left, "b.txt");
    ASSERT_TRUE(settle());
    EXPECT_EQ(dialogs.last().text,
              "Az átnevezés nem történt meg\r" + path("left/b.txt") + "\r\rFelülírjam?");
    EXPECT_EQ(content("left/b.txt"), "old b");
    EXPECT_EQ(content("left/a.txt"), "old a");

    left.selectRow(rowOf(left, "a.txt"));
    dialogs.messageAnswers = {platform::Yes};
    renamer->edited(&left, "b.txt");
    ASSERT_TRUE(settle());
    EXPECT_EQ(content("left/b.txt"), "old a");
    EXPECT_FALSE(QFileInfo::exists(path("left/a.txt")));
}

TEST_F(RenameTest, EmptyOrUnchangedTextChangesNothing) {
    left.selectRow(rowOf(left, "a.txt"));
    renamer->edited(&left, "");
    ASSERT_TRUE(settle());
    renamer->edited(&left, "a.txt");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(content("left/a.txt"), "old a");
}

TEST_F(RenameTest, FolderRenamedWhileTheOtherPanelShowsItMovesThatPanel) {
    show(right, path("left/folder/inner"));
    left.selectRow(rowOf(left, "folder"));
    renamer->edited(&left, "renamed");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(QFileInfo(path("left/renamed/inner")).isDir());
    EXPECT_EQ(right.panel().state().folder, path("left") + "/");
    EXPECT_EQ(left.panel().state().entries[size_t(left.currentRow())].RealName, "renamed");
}

// The rename takes the entry the editor was opened on, even when the cursor moved meanwhile
// (a re-read after a worker ended).
TEST_F(RenameTest, AcceptRenamesTheEntryTheEditorWasOpenedOn) {
    left.selectRow(rowOf(left, "a.txt"));
    renamer->AtnevezesProc(&left);
    ASSERT_TRUE(settle());
    ASSERT_FALSE(renamer->editor()->isHidden());
    left.selectRow(rowOf(left, "b.txt"));
    Q_EMIT renamer->editor()->accepted("c.txt");
    ASSERT_TRUE(settle());
    EXPECT_EQ(content("left/c.txt"), "old a");
    EXPECT_EQ(content("left/b.txt"), "old b");
    EXPECT_FALSE(QFileInfo::exists(path("left/a.txt")));
}

// A name with "/" would move the entry into another folder: refused with a message, for
// files and folders alike.
TEST_F(RenameTest, NamesWithASlashAreRefused) {
    for (const char* name : {"a.txt", "folder"}) {
        SCOPED_TRACE(name);
        dialogs.calls.clear();
        left.selectRow(rowOf(left, name));
        renamer->edited(&left, "folder/inner/moved");
        ASSERT_TRUE(settle());
        EXPECT_TRUE(QFileInfo::exists(path("left/") + name));
        EXPECT_FALSE(QFileInfo::exists(path("left/folder/inner/moved")));
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.last().text, CommandTexts(false).invalidRenameName("folder/inner/moved"));
        EXPECT_FALSE(left.panel().state().renaming);
    }
}

// Replacing goes by rename(2): should the source go while the question is open, the file
// that was to be replaced is still there.
TEST_F(RenameTest, ReplacingKeepsTheTargetWhenTheSourceVanished) {
    left.selectRow(rowOf(left, "a.txt"));
    dialogs.messageAnswers = {platform::Yes};
    dialogs.onMessage = [this](const platform::ScriptedDialogs::Call&) {
        QFile::remove(path("left/a.txt"));
    };
    renamer->edited(&left, "b.txt");
    ASSERT_TRUE(settle());
    EXPECT_EQ(content("left/b.txt"), "old b");
    EXPECT_EQ(dialogs.last().text, platform::systemErrorText(ENOENT));
}

// Enter with only an extension left ("a.txt" erased to ".txt") asks first; No opens the
// editor again on the same entry. An empty name is never accepted.
TEST_F(RenameTest, OnlyAnExtensionAsksAndAnEmptyNameIsNotAccepted) {
    left.selectRow(rowOf(left, "a.txt"));
    renamer->AtnevezesProc(&left);
    ASSERT_TRUE(settle());
    renamer->editor()->setText(QString());
    QTest::keyClick(renamer->editor(), Qt::Key_Return);
    EXPECT_FALSE(renamer->editor()->isHidden()) << "Enter on an empty name keeps the editor";

    renamer->editor()->setText(".txt");
    dialogs.messageAnswers = {platform::No};
    QTest::keyClick(renamer->editor(), Qt::Key_Return);
    ASSERT_TRUE(settle());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.last().text.contains(".txt"));
    EXPECT_EQ(content("left/a.txt"), "old a");
    EXPECT_FALSE(renamer->editor()->isHidden());
    EXPECT_EQ(renamer->editor()->text(), ".txt");

    dialogs.messageAnswers = {platform::Yes};
    QTest::keyClick(renamer->editor(), Qt::Key_Return);
    ASSERT_TRUE(settle());
    EXPECT_EQ(content("left/.txt"), "old a");
    EXPECT_FALSE(QFileInfo::exists(path("left/a.txt")));
}

// On a file system that ignores case, "A.txt" and "a.txt" are one entry: a change of case
// is no conflict, goes through a temporary name, and never removes the file.
TEST_F(RenameTest, CaseOnlyRenameOnAFileSystemThatIgnoresCase) {
    vfat::Mount fat;
    if (!fat.mounted()) {
        GTEST_SKIP() << fat.reason().toStdString();
    }
    QFile file(fat.path() + "/Report.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("report");
    file.close();
    ASSERT_TRUE(QDir(fat.path()).mkdir("Photos"));
    show(left, fat.path());
    for (const auto& [from, to] : {std::pair{"Report.txt", "report.txt"}, {"Photos", "PHOTOS"}}) {
        SCOPED_TRACE(from);
        left.selectRow(rowOf(left, from));
        renamer->edited(&left, to);
        ASSERT_TRUE(settle());
        EXPECT_EQ(QDir(fat.path())
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                      .filter(QString(to), Qt::CaseInsensitive),
                  QStringList{to});
    }
    EXPECT_TRUE(dialogs.calls.empty()) << "no question: nothing is replaced";
    QFile renamed(fat.path() + "/report.txt");
    ASSERT_TRUE(renamed.open(QIODevice::ReadOnly));
    EXPECT_EQ(renamed.readAll(), "report");
}

TEST_F(RenameTest, SystemItemsAreRefusedSilently) {
    if (platform::writeStoredAttributes(path("left/a.txt"), platform::AttrSystem) != 0) {
        GTEST_SKIP() << "no user extended attributes here";
    }
    show(left, path("left"));
    left.selectRow(rowOf(left, "a.txt"));
    renamer->AtnevezesProc(&left);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(renamer->editor()->isHidden());
    EXPECT_FALSE(left.panel().state().renaming);
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(RenameTest, AFileOpenForWritingElsewhereIsRefusedWithTheSystemsMessage) {
    left.selectRow(rowOf(left, "a.txt"));
    renamer->AtnevezesProc(&left);
    ASSERT_TRUE(settle());
    ASSERT_FALSE(renamer->editor()->isHidden());
    EXPECT_EQ(renamer->editor()->text(), "a.txt");
    QTest::keyClick(renamer->editor(), Qt::Key_Escape);
    ASSERT_TRUE(renamer->editor()->isHidden());

    QProcess writer;
    writer.setStandardOutputFile(path("left/a.txt"), QIODevice::Append);
    writer.start("sleep", {"5"});
    ASSERT_TRUE(writer.waitForStarted());
    if (!platform::openForWritingElsewhere(path("left/a.txt"))) {
        writer.kill();
        writer.waitForFinished();
        GTEST_SKIP() << "file leases are not available here";
    }
    renamer->AtnevezesProc(&left);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(renamer->editor()->isHidden());
    EXPECT_FALSE(left.panel().state().renaming);
    EXPECT_EQ(dialogs.messages(), QStringList({platform::systemErrorText(EBUSY)}));
    writer.kill();
    writer.waitForFinished();
}

class AttributeDialogTest : public CommandsFixture {
protected:
    AttributeDialogTest() {
        makeFolder("left/dir");
        makeFile("left/f.txt");
        show(left, path("left"));
        show(right, path("left"));
        host.execDialog = [this](QDialog& dialog) {
            auto& form = static_cast<TAttrForm&>(dialog);
            seen.push_back({form.FileDirName->text(), form.ReadOnly->isChecked(),
                            form.Hidden->isChecked(), form.DateCheckBox->isEnabled()});
            if (fill) {
                fill(form);
            }
            return int(answer);
        };
        attributes = std::make_unique<AttributeCommand>(host);
    }
    struct Seen {
        QString name;
        bool readOnly;
        bool hidden;
        bool dateEnabled;
    };
    std::vector<Seen> seen;
    std::function<void(TAttrForm&)> fill;
    QDialog::DialogCode answer = QDialog::Accepted;
};

TEST_F(AttributeDialogTest, ReadOnlyAndHiddenRoundTrip) {
    if (platform::writeStoredAttributes(path("left/f.txt"), platform::AttrArchive) != 0) {
        GTEST_SKIP() << "no user extended attributes here";
    }
    left.selectRow(rowOf(left, "f.txt"));
    fill = [](TAttrForm& form) {
        form.ReadOnly->setChecked(true);
        form.Hidden->setChecked(true);
    };
    attributes->FileAttrActionExecute();
    ASSERT_TRUE(settle());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "f.txt");
    EXPECT_FALSE(seen[0].readOnly);
    EXPECT_TRUE(seen[0].dateEnabled);
    EXPECT_FALSE(QFileInfo(path("left/f.txt")).permissions() & QFileDevice::WriteOwner);
    EXPECT_EQ(platform::readStoredAttributes(path("left/f.txt")),
              platform::AttrArchive | platform::AttrHidden);

    left.selectRow(rowOf(left, "f.txt"));
    fill = [](TAttrForm& form) {
        form.ReadOnly->setChecked(false);
        form.Hidden->setChecked(false);
    };
    attributes->FileAttrActionExecute();
    ASSERT_TRUE(settle());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].readOnly);
    EXPECT_TRUE(seen[1].hidden);
    EXPECT_TRUE(QFileInfo(path("left/f.txt")).permissions() & QFileDevice::WriteOwner);
    EXPECT_EQ(platform::readStoredAttributes(path("left/f.txt")), platform::AttrArchive);
    EXPECT_TRUE(dialogs.calls.empty());
}

// As the owner (not root), read-only and hidden together: the hidden bit is written while
// the file may still be written. The panel shows the new attributes at once.
TEST_F(AttributeDialogTest, ReadOnlyAndHiddenTogetherAsTheOwner) {
    if (platform::writeStoredAttributes(path("left/f.txt"), platform::AttrArchive) != 0) {
        GTEST_SKIP() << "no user extended attributes here";
    }
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path("left/f.txt")).constData(), 65534, 65534), 0);
    }
    left.selectRow(rowOf(left, "f.txt"));
    fill = [](TAttrForm& form) {
        form.ReadOnly->setChecked(true);
        form.Hidden->setChecked(true);
    };
    {
        // The change runs as a job: it ends as the owner too.
        filetrees::AsOrdinaryUser owner;
        attributes->FileAttrActionExecute();
        ASSERT_TRUE(settle());
    }
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.messages().join(' ').toStdString();
    EXPECT_FALSE(QFileInfo(path("left/f.txt")).permissions() & QFileDevice::WriteOwner);
    EXPECT_EQ(platform::readStoredAttributes(path("left/f.txt")),
              platform::AttrArchive | platform::AttrHidden);
    // Drawing the row reads its stored bits.
    const int row = rowOf(left, "f.txt");
    (void)left.panel().model().data(left.panel().model().index(row, 0), Qt::DisplayRole);
    const TFileEntry& entry = left.panel().state().entries[size_t(row)];
    EXPECT_EQ(entry.attr & (platform::AttrReadOnly | platform::AttrHidden),
              platform::AttrReadOnly | platform::AttrHidden);
}

// Ticking the date without changing it keeps the modification time as it is, fraction and
// all.
TEST_F(AttributeDialogTest, AnUneditedDateKeepsTheTimesFraction) {
    const struct timespec times[2] = {{1'600'000'000, 0}, {1'600'000'001, 920'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path("left/f.txt")).constData(), times, 0),
              0);
    show(left, path("left"));
    left.selectRow(rowOf(left, "f.txt"));
    fill = [](TAttrForm& form) { form.DateCheckBox->setChecked(true); };
    attributes->FileAttrActionExecute();
    ASSERT_TRUE(settle());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("left/f.txt")).constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'600'000'001);
    EXPECT_EQ(st.st_mtim.tv_nsec, 920'000'000);
}

TEST_F(AttributeDialogTest, DateIsSetToTwoSecondsAndFoldersHaveNoDate) {
    left.selectRow(rowOf(left, "f.txt"));
    fill = [](TAttrForm& form) {
        form.DateCheckBox->setChecked(true);
        form.DatePicker->setDate(QDate(2020, 5, 17));
        form.TimePicker->setTime(QTime(10, 20, 31));
    };
    attributes->FileAttrActionExecute();
    ASSERT_TRUE(settle());
    EXPECT_EQ(QFileInfo(path("left/f.txt")).lastModified(),
              QDateTime(QDate(2020, 5, 17), QTime(10, 20, 30)));

    left.selectRow(rowOf(left, "dir"));
    fill = nullptr;
    attributes->FileAttrActionExecute();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(seen.back().dateEnabled);
}

// The permissions beside the attributes: the boxes show the mode, read-only and the owner's
// write follow each other, and a folder's changed bits reach what is inside when asked.
TEST_F(AttributeDialogTest, PermissionsReachWhatIsInsideWhenAsked) {
    makeFile("left/dir/inner.txt");
    ASSERT_EQ(::chmod(QFile::encodeName(path("left/dir")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("left/dir/inner.txt")).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("left/f.txt")).constData(), 0644), 0);
    left.selectRow(rowOf(left, "f.txt"));
    unsigned shown = 0;
    bool ownerWriteAfterReadOnly = true;
    bool recursiveOffered = true;
    fill = [&](TAttrForm& form) {
        shown = form.permissions();
        recursiveOffered = form.RecursiveBox->isVisibleTo(&form);
        form.ReadOnly->setChecked(true);
        ownerWriteAfterReadOnly = form.Permission[0][1]->isChecked();
        EXPECT_EQ(form.ModeEdit->text(), "444");
        EXPECT_EQ(form.OwnerBox->isEnabled(), platform::Accounts::mayChangeOwner());
    };
    attributes->FileAttrActionExecute();
    ASSERT_TRUE(settle());
    EXPECT_EQ(shown, 0644u);
    EXPECT_FALSE(ownerWriteAfterReadOnly);
    EXPECT_FALSE(recursiveOffered);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("left/f.txt")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);

    left.selectRow(rowOf(left, "dir"));
    fill = [&](TAttrForm& form) {
        recursiveOffered = form.RecursiveBox->isVisibleTo(&form);
        form.Permission[2][0]->setChecked(false); // others may not read
        form.Permission[1][1]->setChecked(true);  // the group may write
        form.RecursiveBox->setChecked(true);
    };
    attributes->FileAttrActionExecute();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(recursiveOffered);
    ASSERT_EQ(::stat(QFile::encodeName(path("left/dir")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0771u);
    ASSERT_EQ(::stat(QFile::encodeName(path("left/dir/inner.txt")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.messages().join(' ').toStdString();

    // Typed as chmod takes it.
    left.selectRow(rowOf(left, "f.txt"));
    fill = [](TAttrForm& form) {
        form.ModeEdit->setFocus();
        form.ModeEdit->selectAll();
        QTest::keyClicks(form.ModeEdit, "600");
        EXPECT_FALSE(form.ReadOnly->isChecked());
    };
    attributes->FileAttrActionExecute();
    ASSERT_TRUE(settle());
    ASSERT_EQ(::stat(QFile::encodeName(path("left/f.txt")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AttributeDialogTest, ParentRowAndCancel) {
    left.selectRow(rowOf(left, ".."));
    attributes->FileAttrActionExecute();
    ASSERT_TRUE(settle());
    EXPECT_EQ(dialogs.messages(), QStringList({"Mégsem"}));
    EXPECT_TRUE(seen.empty());

    left.selectRow(rowOf(left, "f.txt"));
    answer = QDialog::Rejected;
    fill = [](TAttrForm& form) { form.ReadOnly->setChecked(true); };
    attributes->FileAttrActionExecute();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(QFileInfo(path("left/f.txt")).permissions() & QFileDevice::WriteOwner);
}

// ramfs keeps modes but no user extended attributes: every write of the stored bits fails
// there, after the mode could have changed.
class AttributeRollbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        if (::mount("ramfs", QFile::encodeName(dir_.path()).constData(), "ramfs", 0, nullptr) !=
            0) {
            GTEST_SKIP() << "cannot mount a ramfs here";
        }
        mounted_ = true;
        file_ = dir_.path() + "/f.txt";
        QFile f(file_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_NE(platform::writeStoredAttributes(file_, platform::AttrHidden), 0);
    }
    void TearDown() override {
        if (mounted_) {
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
        }
    }
    mode_t mode() const {
        struct stat st {};
        ::stat(QFile::encodeName(file_).constData(), &st);
        return st.st_mode & 07777;
    }

    QTemporaryDir dir_;
    bool mounted_ = false;
    QString file_;
};

TEST_F(AttributeRollbackTest, AFailedStepLeavesTheItemAsItWas) {
    const std::uint32_t plain = platform::AttrArchive;
    ASSERT_EQ(::chmod(QFile::encodeName(file_).constData(), 0644), 0);
    // Read only and hidden: the stored bits go first, so read-only is never half set.
    EXPECT_NE(
        AttributeEditor::apply(file_, plain, plain | platform::AttrReadOnly | platform::AttrHidden),
        0);
    EXPECT_EQ(mode(), 0644u);

    // Clearing read-only comes first there; the failing stored bits take it back.
    ASSERT_EQ(::chmod(QFile::encodeName(file_).constData(), 0444), 0);
    EXPECT_NE(
        AttributeEditor::apply(file_, plain | platform::AttrReadOnly, plain | platform::AttrHidden),
        0);
    EXPECT_EQ(mode(), 0444u);

    // A mode change alone still works there.
    EXPECT_EQ(AttributeEditor::apply(file_, plain | platform::AttrReadOnly, plain), 0);
    EXPECT_EQ(mode(), 0644u);
}

TEST(AttributeEditor, ChangesOnlyTheBitsThatDiffer) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/x";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const auto before = AttributeEditor::read(file);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(AttributeEditor::write(file, *before, *before), 0);
    EXPECT_EQ(platform::readStoredAttributes(file), -1); // nothing written
    EXPECT_EQ(AttributeEditor::write(file, *before, *before | platform::AttrReadOnly), 0);
    EXPECT_TRUE(*AttributeEditor::read(file) & platform::AttrReadOnly);
    EXPECT_EQ(AttributeEditor::setModified(dir.path() + "/missing", QDateTime::currentDateTime()),
              ENOENT);
}

// The search window's wiring: a search through the window, stop, the result commands, saved
// searches.
#include "searchtree.h"

#include "platform/path.h"
#include "platform/textdecoding.h"
#include "search/resultmodel.h"
#include "search/savedsearch.h"
#include "search/ui/searchform.h"
#include "support/fifowatch.h"
#include "support/scripteddialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <memory>
#include <sys/stat.h>

using ::testing::ElementsAre;

namespace {

struct FormFixture {
    platform::ScriptedDialogs dialogs;
    QStringList trashed;
    QStringList jumped;
    QStringList opened;
    int views = 0;
    std::vector<std::pair<QString, TextMatch>> viewedAt;
    std::function<void()> finishTrash;
    // What the results archive window does to the results while it is open.
    std::function<void(ResultModel&)> zed;
    std::unique_ptr<SearchForm> form;

    FormFixture() {
        SearchHost host;
        host.dialogs = &dialogs;
        host.text = [](int, const QString& builtIn) { return builtIn; };
        host.english = [] { return false; };
        host.activeFolder = [] { return QStringLiteral("/"); };
        host.jumpTo = [this](const QString& path) { jumped.append(path); };
        host.view = [this] { ++views; };
        host.viewAt = [this](const QString& path, const TextMatch& match) {
            viewedAt.emplace_back(path, match);
        };
        host.trash = [this](const QStringList& paths, std::function<void()> done) {
            trashed = paths;
            finishTrash = std::move(done);
        };
        host.properties = [](const QStringList&) {};
        host.open = [this](const QString& path) { opened.append(path); };
        host.refreshPanels = [] {};
        host.zed = [this](ResultModel& results) {
            if (zed) {
                zed(results);
            }
        };
        form = std::make_unique<SearchForm>(std::move(host));
    }

    template <typename T> T* child(const char* name) const {
        return form->findChild<T*>(QString::fromLatin1(name));
    }

    SearchEnd search(const QString& folder, const QString& text) {
        form->setStartFolder(folder);
        child<QLineEdit>("KeresoFormEdit")->setText(text);
        QSignalSpy ended(form.get(), &SearchForm::searchEnded);
        form->KeresesButtonClick();
        EXPECT_TRUE(ended.wait(10000));
        return ended.isEmpty() ? SearchEnd::Failed : ended.first().first().value<SearchEnd>();
    }

    void selectRows(std::initializer_list<int> rows) {
        QListView* list = child<QListView>("ListBox1");
        list->clearSelection();
        for (int row : rows) {
            list->selectionModel()->select(form->results().index(row), QItemSelectionModel::Select);
            list->selectionModel()->setCurrentIndex(form->results().index(row),
                                                    QItemSelectionModel::NoUpdate);
        }
    }
};

} // namespace

TEST(SearchFormTest, SearchFillsTheListTheMirrorAndTheCount) {
    SearchTree tree;
    tree.file("a.txt");
    tree.file("sub/b.txt");
    tree.file("sub/c.bin");
    FormFixture f;
    EXPECT_EQ(f.search(tree.root(), QStringLiteral("*.txt")), SearchEnd::Finished);
    ASSERT_EQ(f.form->results().count(), 2);
    EXPECT_EQ(f.form->results().pathText(0), tree.root() + QStringLiteral("/a.txt"));
    EXPECT_EQ(f.form->results().pathText(1), tree.root() + QStringLiteral("/sub/b.txt"));
    EXPECT_EQ(f.child<QLabel>("CountLabel")->text(), QStringLiteral("2"));
    EXPECT_EQ(f.child<QListView>("Memo1")->model(), &f.form->results());
    EXPECT_TRUE(f.child<QLabel>("ProgressLabel")->text().isEmpty());

    // A second search starts from an empty list.
    EXPECT_EQ(f.search(tree.root(), QStringLiteral("*.bin")), SearchEnd::Finished);
    EXPECT_EQ(f.form->results().count(), 1);
}

// Files deleted in the results archive window leave the results at once, and the count
// above the list says so without another search.
TEST(SearchFormTest, TheCountFollowsResultsDeletedInTheArchiveWindow) {
    SearchTree tree;
    tree.file("a.txt");
    tree.file("b.txt");
    tree.file("c.txt");
    FormFixture f;
    ASSERT_EQ(f.search(tree.root(), QStringLiteral("*.txt")), SearchEnd::Finished);
    ASSERT_EQ(f.child<QLabel>("CountLabel")->text(), QStringLiteral("3"));
    f.zed = [](ResultModel& results) { results.removeResults({2, 0}); };
    f.child<QPushButton>("ZEDButton")->click();
    EXPECT_EQ(f.form->results().count(), 1);
    EXPECT_EQ(f.child<QLabel>("CountLabel")->text(), QStringLiteral("1"));
}

TEST(SearchFormTest, KeresesWhileSearchingStopsAndKeepsTheResults) {
    SearchTree tree;
    for (int i = 0; i < 400; ++i) {
        tree.file("d" + QByteArray::number(i) + "/x" + QByteArray::number(i) + ".txt");
    }
    FormFixture f;
    f.form->setStartFolder(tree.root());
    QSignalSpy ended(f.form.get(), &SearchForm::searchEnded);
    f.form->KeresesButtonClick();
    ASSERT_TRUE(f.form->isSearching());
    f.form->KeresesButtonClick(); // the same button stops
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(ended.first().first().value<SearchEnd>(), SearchEnd::Stopped);
    EXPECT_FALSE(f.form->isSearching());
    EXPECT_LT(f.form->results().count(), 800);
    // Esc stops as well, and leaves the window open.
    f.form->show();
    f.form->KeresesButtonClick();
    QTest::keyClick(f.form.get(), Qt::Key_Escape);
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_TRUE(f.form->isVisible());
}

TEST(SearchFormTest, BadInputShowsItsMessage) {
    SearchTree tree;
    tree.file("sub/a.txt");
    FormFixture f;
    EXPECT_EQ(f.search(tree.root() + QStringLiteral("/nope"), QStringLiteral("*")),
              SearchEnd::Failed);
    EXPECT_EQ(f.dialogs.messages(),
              QStringList{tree.root() + QStringLiteral("/nope\r\nNo such file or directory")});
    f.dialogs.clear();
    f.child<QRadioButton>("FileSizeRadioButton")->setChecked(true);
    f.child<QLineEdit>("FileMeretEdit")->setText(QStringLiteral("x1"));
    EXPECT_EQ(f.search(tree.root(), QStringLiteral("*")), SearchEnd::Failed);
    EXPECT_EQ(f.dialogs.messages(),
              QStringList{QStringLiteral("'x1' is not a valid integer value")});
}

TEST(SearchFormTest, ControlsMakeTheRequest) {
    FormFixture f;
    auto* dirs = f.child<QCheckBox>("DirCheckBox");
    auto* onlyDirs = f.child<QCheckBox>("onlydirCheckBox");
    dirs->setChecked(true);
    onlyDirs->setChecked(true);
    EXPECT_FALSE(dirs->isChecked());
    dirs->setChecked(true);
    EXPECT_FALSE(onlyDirs->isChecked());
    EXPECT_EQ(f.form->request().criteria.criterion, Criterion::None);
    f.child<QRadioButton>("NemRegebbiRadioButton")->setChecked(true);
    EXPECT_EQ(f.form->request().criteria.criterion, Criterion::NotOlderThan);
    f.child<QRadioButton>("RegebbiRadioButton")->setChecked(true);
    const SearchRequest request = f.form->request();
    EXPECT_EQ(request.criteria.criterion, Criterion::OlderThan);
    EXPECT_EQ(request.criteria.olderAmount, 1);
    EXPECT_EQ(request.criteria.olderUnit, AgeUnit::Minutes);
    EXPECT_TRUE(request.dirs);
}

TEST(SearchFormTest, DeleteAsksWithTheFirstFiveAndClearsTheListAfterTheTrash) {
    SearchTree tree;
    for (int i = 0; i < 10; ++i) {
        tree.file("f" + QByteArray::number(i) + "/x.txt");
    }
    FormFixture f;
    ASSERT_EQ(f.search(tree.root(), QStringLiteral("*.txt")), SearchEnd::Finished);
    ASSERT_EQ(f.form->results().count(), 10);

    f.selectRows({2, 5});
    f.dialogs.messageAnswers = {platform::No};
    f.form->deleteSelected();
    EXPECT_TRUE(f.trashed.isEmpty());
    const QString expected = QString::fromUtf8("Valóban törli?\r\n\r") +
                             f.form->results().pathText(2) + QLatin1Char('\r') +
                             f.form->results().pathText(5);
    EXPECT_EQ(f.dialogs.last().text, expected);
    EXPECT_EQ(f.dialogs.last().buttons, platform::Yes | platform::No | platform::Cancel);

    f.dialogs.messageAnswers = {platform::Yes};
    const QStringList chosen = {f.form->results().pathText(2), f.form->results().pathText(5)};
    QTest::keyClick(f.child<QListView>("ListBox1"), Qt::Key_Delete);
    EXPECT_EQ(f.trashed, chosen);
    EXPECT_EQ(f.form->results().count(), 10); // until the trash is done
    ASSERT_TRUE(f.finishTrash);
    f.finishTrash();
    EXPECT_EQ(f.form->results().count(), 0);
}

TEST(SearchFormTest, JumpAndOpenHandTheRowsPathOn) {
    SearchTree tree;
    tree.file("bad\xFFname.txt");
    FormFixture f;
    ASSERT_EQ(f.search(tree.root(), QStringLiteral("*.txt")), SearchEnd::Finished);
    f.selectRows({0});
    f.form->jumpToFile();
    ASSERT_EQ(f.jumped.size(), 1);
    // The path text maps back to the exact bytes.
    EXPECT_EQ(platform::Path::fromString(f.jumped[0]).bytes(), tree.path("bad\xFFname.txt"));
    EXPECT_EQ(f.form->results().data(f.form->results().index(0), Qt::DisplayRole).toString(),
              tree.root() + QString::fromUtf8("/bad\uFFFDname.txt"));
}

TEST(SearchFormTest, ATextSearchShowsTheMatchingLineAndF3ViewsAtIt) {
    SearchTree tree;
    for (const char* name : {"a.txt", "b.txt", "c.log"}) {
        tree.file(name);
    }
    QFile a(QFile::decodeName(tree.path("a.txt")));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("first\n  the Needle here\n");
    a.close();
    FormFixture f;
    f.child<QLineEdit>("ContainsTextEdit")->setText(QStringLiteral("needle"));
    EXPECT_EQ(f.search(tree.root(), QStringLiteral("*.txt")), SearchEnd::Finished);
    ASSERT_EQ(f.form->results().count(), 1);
    const QString shown =
        f.form->results().data(f.form->results().index(0), Qt::DisplayRole).toString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("    2: the Needle here"))) << shown.toStdString();

    // F3 in the results: the viewer at the match; without a current row, the main window's.
    f.form->show();
    f.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.form.get()));
    f.child<QListView>("ListBox1")->setCurrentIndex(QModelIndex());
    QTest::keyClick(f.form.get(), Qt::Key_F3);
    EXPECT_EQ(f.views, 1);
    f.selectRows({0});
    QTest::keyClick(f.child<QListView>("ListBox1"), Qt::Key_F3);
    ASSERT_EQ(f.viewedAt.size(), 1u);
    EXPECT_EQ(f.viewedAt[0].first, tree.root() + QStringLiteral("/a.txt"));
    EXPECT_EQ(f.viewedAt[0].second.line, 2);
    EXPECT_EQ(f.viewedAt[0].second.column, 6);
    EXPECT_EQ(f.viewedAt[0].second.offset, 12);

    // A search by name alone has no match to view at.
    f.child<QLineEdit>("ContainsTextEdit")->clear();
    EXPECT_EQ(f.search(tree.root(), QStringLiteral("*.txt")), SearchEnd::Finished);
    EXPECT_EQ(f.form->results().count(), 2);
    f.selectRows({0});
    QTest::keyClick(f.child<QListView>("ListBox1"), Qt::Key_F3);
    EXPECT_EQ(f.views, 2);
}

TEST(SearchFormTest, SavedSearchRoundTripsOddNames) {
    SearchTree tree;
    tree.file("line\nbreak.txt");
    tree.file("bad\xFF.txt");
    tree.file("cr\r\nlf.txt");
    tree.file("plain.txt");
    FormFixture f;
    ASSERT_EQ(f.search(tree.root(), QStringLiteral("*.txt")), SearchEnd::Finished);
    ASSERT_EQ(f.form->results().count(), 4);
    const QString file = tree.root() + QStringLiteral("/saved");
    f.dialogs.saveFileAnswers = {file};
    f.form->saveResults();
    QFile saved(file + QStringLiteral(".mnts"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Names without line breaks stay as they are; the others are escaped on a line of their
    // own, so that no name becomes two paths.
    QByteArray expected = "\xEF\xBB\xBF";
    for (int row = 0; row < 4; ++row) {
        QByteArray path = f.form->results().pathBytes(row).toByteArray();
        if (path.contains('\n')) {
            path = "%" + path.replace("\r", "%0D").replace("\n", "%0A");
        }
        expected += path + "\r\n";
    }
    EXPECT_EQ(saved.readAll(), expected);

    const SavedSearch::ReadResult read = SavedSearch::read(saved.fileName());
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.paths.size(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(platform::Path::fromString(read.paths[row]).bytes(),
                  f.form->results().pathBytes(row).toByteArray());
    }

    // Loading shows the file on its own tab and leaves the results alone.
    f.dialogs.openFileAnswers = {saved.fileName()};
    f.form->loadResults();
    EXPECT_EQ(f.form->results().count(), 4);
    EXPECT_EQ(f.child<QPlainTextEdit>("Memo2")->document()->blockCount(), 4);
}

TEST(SearchFormTest, SavingOverAnExistingSearchAsksHoweverTheNameWasTyped) {
    SearchTree tree;
    tree.file("found.txt");
    FormFixture f;
    ASSERT_EQ(f.search(tree.root(), QStringLiteral("*.txt")), SearchEnd::Finished);
    const QString old = tree.root() + QStringLiteral("/old.mnts");
    struct Case {
        const char* what;
        QStringList typed;                    // the save dialog's answers, in turn
        std::deque<platform::Button> answers; // to our question
        int questions;
        bool replaced;
    };
    const Case cases[] = {
        {"without the extension, Yes", {"old"}, {platform::Yes}, 1, true},
        {"without the extension, No, then cancelled", {"old", ""}, {platform::No}, 1, false},
        {"without the extension, No, then another name",
         {"old", "other"},
         {platform::No},
         1,
         false},
        // The dialog itself asks about a name it was given in full.
        {"with the extension", {"old.mnts"}, {}, 0, true},
        {"in capitals", {"old.MNTS"}, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(tree.root() + QStringLiteral("/other.mnts"));
        QFile::remove(tree.root() + QStringLiteral("/old.MNTS"));
        QFile kept(old);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
        kept.write("kept\r\n");
        kept.close();
        f.dialogs.clear();
        for (const QString& name : c.typed) {
            f.dialogs.saveFileAnswers.push_back(name.isEmpty() ? name : tree.root() + u'/' + name);
        }
        f.dialogs.messageAnswers = c.answers;
        f.form->saveResults();
        EXPECT_EQ(int(f.dialogs.messages().size()), c.questions);
        if (c.questions > 0) {
            EXPECT_TRUE(f.dialogs.messages().front().contains(old))
                << f.dialogs.messages().front().toStdString();
        }
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll() != "kept\r\n", c.replaced);
        kept.close();
    }
}

TEST(SavedSearchTest, ReadsWhatOtherProgramsWrote) {
    struct Case {
        QByteArray bytes;
        QStringList paths;
    };
    const Case cases[] = {
        {"/a\r\n/b\r\n/c\r\n", {"/a", "/b", "/c"}},
        {"/a\r\n/b", {"/a", "/b"}},
        {"/\xE1rv\xEDz\r\n", {QString::fromUtf8("/árvíz")}}, // Windows-1250 without a mark
        {"\xEF\xBB\xBF/\xC3\xA1\r\n", {QString::fromUtf8("/á")}},
        {QByteArray("\xFF\xFE/\0x\0\r\0\n\0", 10), {"/x"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SavedSearch::decode(c.bytes), c.paths) << c.bytes.toHex().constData();
    }
    // Files written before names were escaped: a line that does not begin with "/" is the
    // rest of a name that held CR LF.
    EXPECT_EQ(SavedSearch::decode("\xEF\xBB\xBF/a\r\nb\r\n/c\r\n"), (QStringList{"/a\r\nb", "/c"}));
    const SavedSearch::ReadResult missing = SavedSearch::read(QStringLiteral("/no/such.mnts"));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_TRUE(SavedSearch::write(QStringLiteral("/no/such/folder/x.mnts"), {}).has_value());

    // A pipe or a device given as a saved search is neither waited for nor read.
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.mnts");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const FifoWatch watch(QFile::encodeName(pipe));
    for (const QString& file : {pipe, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(file.toStdString());
        const SavedSearch::ReadResult read = SavedSearch::read(file);
        EXPECT_FALSE(read.ok);
        EXPECT_FALSE(read.error.isEmpty());
    }
    EXPECT_FALSE(watch.opened());
}

TEST(SavedSearchTest, EveryNameReadsBackAsTheOnePathItWas) {
    struct Case {
        const char* name;
        QByteArray path;
        bool plain; // written as it is, as every ordinary name
    };
    const Case cases[] = {
        {"ordinary", "/home/u/a b.txt", true},
        {"percent signs of an ordinary name", "/home/u/100%25 done.txt", true},
        {"CR LF before a path of another file", "/tmp/t/evil\r\n/etc/passwd", false},
        {"LF alone", "/tmp/b\nc", false},
        {"CR alone", "/tmp/b\rc", false},
        {"vertical tab and form feed", "/tmp/b\vc\fd", false},
        {"NEL, LS and PS",
         "/tmp/a\xC2\x85"
         "b\xE2\x80\xA8"
         "c\xE2\x80\xA9",
         false},
        {"escapes spelt out in a broken name", "/tmp/%0D%0A\n%", false},
        {"not UTF-8", "/tmp/bad\xFF\r\n.txt", false},
        {"not beginning with a slash", "relative", false},
    };
    std::vector<QByteArrayView> all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        all.emplace_back(c.path);
        const QByteArray bytes = SavedSearch::encode({QByteArrayView(c.path)});
        EXPECT_EQ(bytes == "\xEF\xBB\xBF" + c.path + "\r\n", c.plain) << bytes.toHex().constData();
        EXPECT_EQ(bytes.count("\r\n"), 1);
        const QStringList read = SavedSearch::decode(bytes);
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(platform::Path::fromString(read.front()).bytes(), c.path);
    }
    // All of them in one file, through the disk.
    QTemporaryDir dir;
    const QString file = dir.filePath("all.mnts");
    ASSERT_FALSE(SavedSearch::write(file, all).has_value());
    const SavedSearch::ReadResult read = SavedSearch::read(file);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.paths.size(), qsizetype(all.size()));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(platform::fileNameToBytes(read.paths[qsizetype(i)]), all[i].toByteArray());
    }
}

TEST(ResultModelTest, RemovesRowsAndShowsLineBreaksVisibly) {
    ResultModel model;
    model.append({"/a", "/b\nc", "/d", "/e"});
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), QString::fromUtf8("/b␊c"));
    model.removeResults({3, 0, 3});
    ASSERT_EQ(model.count(), 2);
    EXPECT_EQ(model.pathBytes(0), QByteArrayView("/b\nc"));
    EXPECT_EQ(model.pathBytes(1), QByteArrayView("/d"));
    // Paths longer than a block still fit.
    const QByteArray longPath = "/" + QByteArray(2 << 20, 'x');
    model.append({longPath, "/z"});
    EXPECT_EQ(model.pathBytes(2), QByteArrayView(longPath));
    EXPECT_EQ(model.pathBytes(3), QByteArrayView("/z"));
}

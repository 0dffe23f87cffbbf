// Multi-rename: the masks and the search and replace (a table of cases), the preview's marks
// for invalid and colliding names, and the run: chains and cycles, a failure that undoes what
// was done, a stop, and the one step of undo afterwards.
#include "fileops/multirename.h"
#include "fileops/renameplan.h"
#include "fileops/renamerules.h"

#include "platform/textdecoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The time is local, and the masks are expected to print local time too, so 14:05:02 comes out as
// 14.05.02 in any time zone.
qint64 at(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toMSecsSinceEpoch();
}

// One row of the mask table. The index is the item's place in the list counted from 0, so with the
// default counter index 4 gives 5.
struct MaskCase {
    const char* what;
    RenameOptions options;
    RenameItem item;
    qint64 index;
    QString expected;
};

// The extension mask defaults to keeping the extension, so a case that only concerns the name can
// leave it out.
RenameOptions masks(const char* name, const char* extension = "[E]") {
    RenameOptions o;
    o.nameMask = QString::fromUtf8(name);
    o.extensionMask = QString::fromUtf8(extension);
    return o;
}

// Takes the options by value and returns the changed copy, which lets a table row set a few more
// fields inside one expression.
RenameOptions with(RenameOptions o, const std::function<void(RenameOptions&)>& change) {
    change(o);
    return o;
}

// The item is a file, not a folder, with a fixed modification time, so the date masks have one
// right answer. Single-digit values such as month 1 and second 2 show the padding with zeros.
RenameItem file(const char* name) {
    return {QString::fromUtf8(name), false, at(2024, 1, 31, 14, 5, 2)};
}

} // namespace

TEST(RenameRules, Masks) {
    const RenameItem photo = file("Holiday Photo.JPG");
    // Positions count from 1 and both ends are included: in "Holiday Photo", [N2-5] is "olid". A
    // comma gives a length instead, so [N1,3] is "Hol". Negative positions count from the end: -5
    // is the P of Photo and -2 its t, so [N-5--2] is "Phot". A range beyond the name gives nothing
    // and is no error.
    const MaskCase cases[] = {
        {"as it is", masks("[N]"), photo, 0, "Holiday Photo.JPG"},
        {"text around the name", masks("2024 - [N] (copy)"), photo, 0,
         "2024 - Holiday Photo (copy).JPG"},
        {"one character", masks("[N3]"), photo, 0, "l.JPG"},
        {"a range", masks("[N2-5]"), photo, 0, "olid.JPG"},
        {"from a position on", masks("[N9-]"), photo, 0, "Photo.JPG"},
        {"a count from a position", masks("[N1,3]"), photo, 0, "Hol.JPG"},
        {"the last characters", masks("[N-5-]"), photo, 0, "Photo.JPG"},
        {"from the end to the end", masks("[N-5--2]"), photo, 0, "Phot.JPG"},
        {"beyond the name", masks("[N20-30]x"), photo, 0, "x.JPG"},
        {"parts of the extension", masks("[N]", "[E1]x[E-1]"), photo, 0, "Holiday Photo.JxG"},
        {"an empty extension mask drops the dot", masks("[N]", ""), photo, 0, "Holiday Photo"},
        {"the extension into the name", masks("[E]_[N]", "txt"), photo, 0, "JPG_Holiday Photo.txt"},
        {"the counter", masks("img[C]"), photo, 4, "img5.JPG"},
        {"counter start, step, digits",
         with(masks("img[C]"),
              [](RenameOptions& o) {
                  // The value is start plus index times step: 10 + 3 * 5 = 25, filled up to four
                  // digits as 0025.
                  o.counterStart = 10;
                  o.counterStep = 5;
                  o.counterDigits = 4;
              }),
         photo, 3, "img0025.JPG"},
        {"a counter below zero",
         with(masks("[C]"),
              [](RenameOptions& o) {
                  // 1 + 3 * -1 = -2. The minus sign is not one of the three digits, so the result
                  // is -002.
                  o.counterStart = 1;
                  o.counterStep = -1;
                  o.counterDigits = 3;
              }),
         photo, 3, "-002.JPG"},
        {"date and time", masks("[Y]-[M]-[D] [h].[m].[s]"), photo, 0, "2024-01-31 14.05.02.JPG"},
        {"date and time together", masks("[YMD]_[hms]"), photo, 0, "20240131_140502.JPG"},
        {"brackets as they are", masks("[[[N1]]]"), photo, 0, "[H].JPG"},
        {"a name with no extension", masks("[N]!", "[E]"), file("Makefile"), 0, "Makefile!"},
        {"a dot file has no extension", masks("[N]", "[E]"), file(".bashrc"), 0, ".bashrc"},
        {"the last dot splits", masks("[N]", "x[E]"), file("a.tar.gz"), 0, "a.tar.xgz"},
        {"a folder's whole name is its name",
         masks("[N]_old"),
         {QStringLiteral("v1.2"), true, 0},
         0,
         "v1.2_old"},
        {"characters beyond the basic plane count once", masks("[N2]"), file("a😀b.txt"), 0,
         "😀.txt"},
        {"plain search, any case, every occurrence",
         with(masks("[N]"),
              [](RenameOptions& o) {
                  // Every match is replaced, not just the first: one o in Holiday and two in
                  // Photo.
                  o.search = QStringLiteral("o");
                  o.replace = QStringLiteral("0");
              }),
         photo, 0, "H0liday Ph0t0.JPG"},
        {"plain search, case-sensitive",
         with(masks("[N]"),
              [](RenameOptions& o) {
                  // The capital H of Holiday stays, and only the small h in Photo matches.
                  o.search = QStringLiteral("h");
                  o.replace = QStringLiteral("#");
                  o.caseSensitive = true;
              }),
         photo, 0, "Holiday P#oto.JPG"},
        {"the search sees the extension too",
         with(masks("[N]"),
              [](RenameOptions& o) {
                  // The search runs on the finished name, after the masks have joined name and
                  // extension. The pattern also matches ".JPG" in another case, and the
                  // replacement goes in as typed.
                  o.search = QStringLiteral(".jpg");
                  o.replace = QStringLiteral(".jpeg");
              }),
         photo, 0, "Holiday Photo.jpeg"},
        {"a regular expression with groups",
         with(masks("[N]"),
              [](RenameOptions& o) {
                  // Group 1 is Holiday and group 2 is Photo, so they change places around the
                  // underscore. "$$" stands for one dollar sign. The match ends before ".JPG",
                  // which is kept.
                  o.search = QStringLiteral("^(\\w+) (\\w+)");
                  o.replace = QStringLiteral("$2_$1 $$");
                  o.regex = true;
              }),
         photo, 0, "Photo_Holiday $.JPG"},
        {"a regular expression without regard to case",
         with(masks("[N]"),
              [](RenameOptions& o) {
                  // caseSensitive is left off here, and it has to count for regular expressions as
                  // it does for plain text.
                  o.search = QStringLiteral("PHOTO");
                  o.replace = QStringLiteral("pic");
                  o.regex = true;
              }),
         photo, 0, "Holiday pic.JPG"},
        {"upper case",
         with(masks("[N]"), [](RenameOptions& o) { o.caseChange = RenameCase::Upper; }),
         file("Árvíztűrő tükör.txt"), 0, "ÁRVÍZTŰRŐ TÜKÖR.TXT"},
        {"lower case",
         with(masks("[N]"), [](RenameOptions& o) { o.caseChange = RenameCase::Lower; }), photo, 0,
         "holiday photo.jpg"},
        {"title case leaves the extension",
         with(masks("[N]"), [](RenameOptions& o) { o.caseChange = RenameCase::Title; }),
         file("the QUICK brown-fox_2nd.TXT"), 0, "The Quick Brown-Fox_2nd.TXT"},
        {"case after the replace",
         with(masks("[N]"),
              [](RenameOptions& o) {
                  // The order matters: were the case changed first, the inserted "snap" would stay
                  // in small letters.
                  o.search = QStringLiteral("photo");
                  o.replace = QStringLiteral("snap");
                  o.caseChange = RenameCase::Upper;
              }),
         photo, 0, "HOLIDAY SNAP.JPG"},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RenameRules rules(c.options);
        // Rules with an error give an empty name, so the error is checked first to show its text
        // and not just a wrong name.
        ASSERT_TRUE(rules.error().isEmpty()) << rules.error().toStdString();
        EXPECT_EQ(rules.newName(c.item, c.index), c.expected);
    }
}

TEST(RenameRules, BadMasksSayWhat) {
    // These cover a bracket left open, an unknown letter, an empty bracket, position 0 and length
    // 0, both of which are invalid as counting starts at 1, and extra characters after a field
    // that takes none.
    const char* const bad[] = {"[N",   "[X]", "[N0]", "[N2-0]", "[N2,0]",
                               "[Nx]", "[]",  "[C2]", "[YMDq]"};
    for (const char* mask : bad) {
        SCOPED_TRACE(mask);
        const RenameRules rules(masks(mask));
        EXPECT_FALSE(rules.error().isEmpty());
        // A bad mask must not give a half-built name that somebody could rename to.
        EXPECT_TRUE(rules.newName(file("a.txt"), 0).isEmpty());
    }
    // The mask itself is fine here, so the error can only come from the pattern.
    RenameOptions regex = masks("[N]");
    regex.regex = true;
    regex.search = QStringLiteral("(unclosed");
    EXPECT_FALSE(RenameRules(regex).error().isEmpty());
    // The extension mask is checked just as strictly as the name mask.
    EXPECT_FALSE(RenameRules(masks("[N]", "[E")).error().isEmpty());
}

TEST(RenamePlan, MarksInvalidAndCollidingNames) {
    struct Case {
        const char* what;
        RenameOptions options;
        std::vector<const char*> items;
        std::vector<const char*> others; // further names in the folder
        // One entry for each item, in the items' order. A collision between two items marks both
        // of them.
        std::vector<RenameProblem> problems;
        // This is separate from the problems because a plan with no problem and no change has
        // nothing to run either.
        bool runnable;
    };
    // Names are limited by bytes, not characters. The letters in the long case take two bytes each
    // in UTF-8, so the repeated name passes 255 bytes while it is still shorter than 255
    // characters.
    const Case cases[] = {
        {"distinct new names",
         masks("x[C]"),
         {"a.txt", "b.txt"},
         {},
         {RenameProblem::None, RenameProblem::None},
         true},
        {"two items get one name",
         masks("same"),
         {"a.txt", "b.txt", "c.dat"},
         {},
         {RenameProblem::Duplicate, RenameProblem::Duplicate, RenameProblem::None},
         false},
        {"a name another entry of the folder has",
         masks("keep"),
         {"a.txt"},
         {"keep.txt"},
         {RenameProblem::Exists},
         false},
        {"a name that a renamed item frees",
         masks("[N]x", "[E]"),
         {"a.txt", "ax.txt"},
         {},
         {RenameProblem::None, RenameProblem::None},
         true},
        {"a swap by the counter is no collision",
         with(masks("[C]"),
              [](RenameOptions& o) {
                  // Counting down from 2 turns 1.txt into 2.txt and 2.txt into 1.txt. Both new
                  // names exist in the folder, but each is given up by the other item, so neither
                  // counts as taken.
                  o.counterStart = 2;
                  o.counterStep = -1;
              }),
         {"1.txt", "2.txt"},
         {},
         {RenameProblem::None, RenameProblem::None},
         true},
        {"an item kept as it is holds its name",
         masks("[N]", "txt"),
         {"a.txt", "a.dat"},
         {},
         {RenameProblem::Duplicate, RenameProblem::Duplicate},
         false},
        {"an empty name", masks("", ""), {"a.txt"}, {}, {RenameProblem::Invalid}, false},
        {"a slash", masks("a/b"), {"a.txt"}, {}, {RenameProblem::Invalid}, false},
        {"dot dot", masks("..", ""), {"a.txt"}, {}, {RenameProblem::Invalid}, false},
        {"longer than 255 bytes",
         masks("[N][N][N][N][N][N][N][N][N][N][N][N][N][N]"),
         {"ŐőŐőŐőŐőŐő.txt"},
         {},
         {RenameProblem::Invalid},
         false},
        {"nothing changes", masks("[N]"), {"a.txt"}, {}, {RenameProblem::None}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RenameItem> items;
        QSet<QString> existing;
        for (const char* name : c.items) {
            items.push_back(file(name));
            // The items' own names are in the set as well, as they would be in a real folder
            // listing. The plan therefore has to tell a name that is being freed from one that
            // stays.
            existing.insert(QString::fromUtf8(name));
        }
        for (const char* name : c.others) {
            existing.insert(QString::fromUtf8(name));
        }
        const std::vector<RenameRow> rows =
            RenamePlan::make(RenameRules(c.options), items, existing);
        // The loop below indexes both vectors, so a different number of rows has to end the test
        // here.
        ASSERT_EQ(rows.size(), c.problems.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].problem, c.problems[i]) << i << " " << rows[i].newName.toStdString();
            // The text is empty exactly when there is no problem, so no mark can appear without an
            // explanation.
            EXPECT_EQ(rows[i].problem == RenameProblem::None,
                      RenamePlan::problemText(rows[i].problem).isEmpty());
        }
        // A single bad row blocks the whole run, including the rows that are fine.
        EXPECT_EQ(RenamePlan::runnable(rows), c.runnable);
    }
}

namespace {

// Gives each test a real folder of small files. Names are handled as bytes and files through the
// system calls, because a file name need not be valid UTF-8 and could be damaged on its way
// through a QString.
class MultiRenameRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    void make(const std::vector<QByteArray>& names) {
        for (const QByteArray& name : names) {
            // O_EXCL makes a name that already exists an error, so leftovers from an earlier case
            // cannot go unnoticed.
            const int fd = ::open(bytes(name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            ASSERT_GE(fd, 0);
            // Each file holds its first name. After any number of renames the text still tells
            // which file it was, so a lost or swapped file shows up.
            const QByteArray text = "contents of " + name;
            ASSERT_EQ(::write(fd, text.constData(), std::size_t(text.size())), text.size());
            ::close(fd);
        }
    }
    QByteArray bytes(const QByteArray& name) const {
        return QFile::encodeName(dir_.path()) + '/' + name;
    }
    // Every name in the folder with what its file holds, sorted.
    std::map<QByteArray, QByteArray> contents() const {
        std::map<QByteArray, QByteArray> out;
        for (const QByteArray& name : names()) {
            const int fd = ::open(bytes(name).constData(), O_RDONLY);
            EXPECT_GE(fd, 0);
            // This is enough for the short names the tests create. A longer text would be cut at
            // 256 bytes.
            char buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            ::close(fd);
            // A failed read returns -1, which becomes an empty text here instead of a negative
            // length.
            out[name] = QByteArray(buffer, int(std::max<ssize_t>(n, 0)));
        }
        return out;
    }
    // The folder is listed in whatever order the system gives. contents() sorts by putting the
    // names in a map.
    std::vector<QByteArray> names() const {
        std::vector<QByteArray> out;
        DIR* d = ::opendir(QFile::encodeName(dir_.path()).constData());
        while (const dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                out.emplace_back(e->d_name);
            }
        }
        ::closedir(d);
        return out;
    }
    void clear() {
        for (const QByteArray& name : names()) {
            ::unlink(bytes(name).constData());
        }
    }
    platform::Path folder() const { return platform::Path::fromString(dir_.path()); }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(MultiRenameRun, ChainsAndCyclesGoThroughWithoutLosingAFile) {
    struct Case {
        const char* what;
        std::vector<QByteArray> files;
        std::vector<MultiRename::Pair> pairs;
    };
    // The byte 0xff never occurs in UTF-8, so this name survives only if the run passes names on
    // as bytes.
    const QByteArray odd("\xff\xfe-not-utf8");
    const Case cases[] = {
        {"independent", {"a", "b"}, {{"a", "x"}, {"b", "y"}}},
        {"a chain, given first to last", {"a", "b", "c"}, {{"a", "b"}, {"b", "c"}, {"c", "d"}}},
        {"a chain, given last to first", {"a", "b", "c"}, {{"c", "d"}, {"b", "c"}, {"a", "b"}}},
        {"a swap", {"a", "b"}, {{"a", "b"}, {"b", "a"}}},
        {"a cycle of three and a chain",
         {"a", "b", "c", "p", "q"},
         {{"a", "b"}, {"p", "q"}, {"b", "c"}, {"q", "r"}, {"c", "a"}}},
        {"names that are not UTF-8", {odd, "b"}, {{odd, "b"}, {"b", odd}}},
        {"a pair that keeps its name", {"a", "b"}, {{"a", "a"}, {"b", "c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        make(c.files);
        const std::map<QByteArray, QByteArray> before = contents();
        std::map<QByteArray, QByteArray> expected = before;
        // All old names are removed before any new one is put in. In one loop the swap would go
        // wrong: a to b stores the text under b, and the next pair would then erase b.
        for (const MultiRename::Pair& p : c.pairs) {
            expected.erase(p.from);
        }
        for (const MultiRename::Pair& p : c.pairs) {
            // The text is read from the untouched copy, because in a chain or a cycle the entry in
            // expected may already be gone or replaced.
            expected[p.to] = before.at(p.from);
        }
        int calls = 0;
        const MultiRename::Result result =
            MultiRename::run(folder(), c.pairs, {}, [&calls](int done, int total) {
                ++calls;
                EXPECT_LE(done, total);
            });
        EXPECT_TRUE(result.succeeded()) << result.failure.toStdString();
        // Comparing the whole folder also catches a temporary name left over from a cycle.
        EXPECT_EQ(contents(), expected);
        // Progress is reported at least once for each rename done, and more calls are allowed.
        EXPECT_GE(calls, int(result.done.size()));

        // One step of undo: the reversed pairs bring every name back.
        const MultiRename::Result undo =
            MultiRename::run(folder(), MultiRename::reversed(result.done));
        // The undo is built from what the run reports as done and not from the pairs asked for, so
        // this also checks that the list is complete and in a usable order.
        EXPECT_TRUE(undo.succeeded()) << undo.failure.toStdString();
        EXPECT_EQ(contents(), before);
    }
}

TEST_F(MultiRenameRun, AFailureUndoesTheRenamesDoneAndNeverOverwrites) {
    // At 300 bytes this is over the limit of 255 for a name on the usual Linux file systems, so
    // the system itself refuses the rename.
    const QByteArray tooLong(300, 'x');
    struct Case {
        const char* what;
        std::vector<QByteArray> files;
        std::vector<MultiRename::Pair> pairs;
        // This is the old name of the pair that failed, not the new one.
        const char* failed; // the name the failure names
    };
    const Case cases[] = {
        {"the third rename fails", {"a", "b", "c"}, {{"a", "x"}, {"b", "y"}, {"c", tooLong}}, "c"},
        {"a name that appeared meanwhile is not written over",
         {"a", "b", "taken"},
         {{"a", "x"}, {"b", "taken"}},
         "b"},
        {"a failure after a cycle went through its temporary name",
         {"a", "b", "c"},
         {{"a", "b"}, {"b", "a"}, {"c", tooLong}},
         "c"},
        {"a source that is gone", {"a"}, {{"a", "x"}, {"gone", "y"}}, "gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        make(c.files);
        // Taken for each case after its files are made, so it is the exact state that the rollback
        // has to restore, texts included.
        const std::map<QByteArray, QByteArray> before = contents();
        const MultiRename::Result result = MultiRename::run(folder(), c.pairs);
        EXPECT_FALSE(result.succeeded());
        EXPECT_TRUE(result.failure.startsWith(QString::fromUtf8(c.failed) + QStringLiteral(": ")))
            << result.failure.toStdString();
        // After a rollback nothing counts as done, so there is nothing left for a later undo to
        // reverse.
        EXPECT_TRUE(result.done.empty());
        // This list is for names that could not be put back, and here each of them can.
        EXPECT_TRUE(result.rollbackFailures.isEmpty());
        // Everything back, no temporary name left over.
        EXPECT_EQ(contents(), before);
    }
}

TEST_F(MultiRenameRun, TwoPairsOntoOneNameAreRefusedBeforeAnything) {
    make({"a", "b"});
    const MultiRename::Result result = MultiRename::run(folder(), {{"a", "x"}, {"b", "x"}});
    EXPECT_FALSE(result.succeeded());
    // The message names the shared new name, unlike a failed rename, which names the old one.
    EXPECT_TRUE(result.failure.startsWith(QStringLiteral("x: ")));
    // Both old names are still there, so neither pair was carried out.
    EXPECT_EQ(contents().count("a"), 1u);
    EXPECT_EQ(contents().count("b"), 1u);
}

TEST_F(MultiRenameRun, AStopUndoesWhatWasDone) {
    make({"a", "b", "c"});
    const std::map<QByteArray, QByteArray> before = contents();
    platform::StopToken stop;
    const MultiRename::Result result = MultiRename::run(
        folder(), {{"a", "x"}, {"b", "y"}, {"c", "z"}}, stop, [&stop](int done, int) {
            // The stop is asked for from within the progress call, after two of the three renames.
            // By then a is x and b is y, and both have to be turned back.
            if (done == 2) {
                stop.requestStop();
            }
        });
    EXPECT_TRUE(result.stopped);
    // A stop is the user's wish and not an error, so it is reported by its own flag and leaves the
    // failure text empty.
    EXPECT_TRUE(result.failure.isEmpty());
    EXPECT_EQ(contents(), before);
}

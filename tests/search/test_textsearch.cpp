// "Containing text" of the file search: the matcher over a table of texts, encodings and
// options (where the first match is, what line it shows), files read in blocks (matches far
// into a file, across a block's end, a NUL that makes a file binary), and the whole search
// against `grep -rlI` on a tree with every kind of name and encoding.
#include "searchtree.h"

#include "search/textmatcher.h"

#include "platform/textdecoding.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <algorithm>
#include <set>

namespace {

// The encoder is asked for no byte-order mark, so the two bytes are put in front by hand. Every
// byte offset expected in such a text therefore starts with 2, followed by two bytes for each
// character before the match.
QByteArray utf16(const QString& text, bool little) {
    QStringEncoder encoder(little ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    return QByteArray(little ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encoder.encode(text));
}

// "Árvíztűrő tükörfúrógép" in Windows-1250.
const QByteArray cp1250 = "\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p";

// Leaves each option at its default. The tables rely on one of them: without caseSensitive set,
// "WORLD" has to find "World".
TextQuery plain(const char* text) {
    TextQuery q;
    q.text = QString::fromUtf8(text);
    return q;
}

// The query is taken by value, so the change touches only this copy. That lets a query with an
// option set be written inside a table's initializer.
TextQuery with(TextQuery q, const std::function<void(TextQuery&)>& change) {
    change(q);
    return q;
}

// Sets caseSensitive in either case, so these queries do not depend on the default of that field.
TextQuery regex(const char* text, bool caseSensitive = false) {
    TextQuery q = plain(text);
    q.regex = true;
    q.caseSensitive = caseSensitive;
    return q;
}

// One row: the bytes of a file, the query, and where the first match must be. Lines count from 1.
// Column and length count characters of the decoded line from 0, while the offset counts bytes of
// the file as stored.
struct MatchCase {
    const char* what;
    // A row whose text holds a NUL has to give the length as well, as in QByteArray("abc\0def\n",
    // 8). Built from the bare literal, the array would end at the NUL after three bytes.
    QByteArray bytes;
    TextQuery query;
    qint64 line; // 0: no match
    int column;
    int length;
    // Counted from the start of the file, with any byte-order mark included. For "here" in the
    // UTF-8 file with a mark it is 3 + 7 = 10, though the column is 7.
    qint64 offset;
    const char* shown; // the line shown, or nullptr not to check
};

} // namespace

TEST(TextMatcher, FindsTheFirstMatchingLine) {
    // The expected numbers can be worked out by hand. In the first row "first line\n" takes 11
    // bytes and "Hello " 6 more, so the offset is 17 and the column 6. In the UTF-16 little endian
    // row 15 characters come before the match, 5 of them in the first line, which gives 2 + 2 * 15
    // = 32 and column 10. In the row that searches for "cafĂ©", the bytes C3 A9 would read as
    // exactly those two last characters in Windows-1250, so a match there would show the wrong
    // decoding.
    const MatchCase cases[] = {
        {"plain, without regard to case", "first line\nHello World\n", plain("WORLD"), 2, 6, 5, 17,
         "Hello World"},
        {"case-sensitive", "hello world\nHello World\n",
         with(plain("World"), [](TextQuery& q) { q.caseSensitive = true; }), 2, 6, 5, 18,
         "Hello World"},
        {"case-sensitive, no match", "hello world\n",
         with(plain("World"), [](TextQuery& q) { q.caseSensitive = true; }), 0, 0, 0, 0, nullptr},
        {"the characters of a regular expression are plain text", "a.b\na+b (x)\n",
         plain("a+b (x)"), 2, 0, 7, 4, "a+b (x)"},
        {"whole words", "scatter\nconcat\ncat!\n",
         with(plain("cat"), [](TextQuery& q) { q.wholeWords = true; }), 3, 0, 3, 15, "cat!"},
        {"whole words see accented letters", "kávé\nká ma\n",
         with(plain("ká"), [](TextQuery& q) { q.wholeWords = true; }), 2, 0, 2, 7, "ká ma"},
        {"a regular expression", "x\n  #include <vector>\n",
         with(plain("^\\s*#include\\s+<(\\w+)>"), [](TextQuery& q) { q.regex = true; }), 2, 0, 19,
         2, "  #include <vector>"},
        {"a match never spans lines", "foo\nbar\nfoo  bar\n",
         with(plain("foo\\s+bar"), [](TextQuery& q) { q.regex = true; }), 3, 0, 8, 8, "foo  bar"},
        {"nor does a class that takes line ends", "a\nb\nab\n",
         with(plain("a[^x]*b"), [](TextQuery& q) { q.regex = true; }), 3, 0, 2, 4, "ab"},
        {"accented letters without regard to case", "x\nÁRVÍZTŰRŐ\n", plain("árvíztűrő"), 2, 0, 9,
         2, "ÁRVÍZTŰRŐ"},
        {"a carriage return is not shown", "one\r\ntwo hits\r\n", plain("hits"), 2, 4, 4, 9,
         "two hits"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFneedle here\n", plain("here"), 1, 7, 4, 10,
         "needle here"},
        {"UTF-16 little endian", utf16(QStringLiteral("első\nÁrvíztűrő tükör\n"), true),
         plain("TÜKÖR"), 2, 10, 5, 2 + 2 * 15, "Árvíztűrő tükör"},
        {"UTF-16 big endian", utf16(QStringLiteral("needle"), false), plain("EDL"), 1, 2, 3,
         2 + 2 * 2, "needle"},
        {"Windows-1250 where the file is not UTF-8", "plain\n" + cp1250 + "\n",
         plain("tükörfúrógép"), 2, 10, 12, 16, "Árvíztűrő tükörfúrógép"},
        {"an ASCII text in a Windows-1250 file", cp1250 + " needle\n", plain("needle"), 1, 23, 6,
         23, nullptr},
        {"a UTF-8 file is not read as Windows-1250", "caf\xC3\xA9\n", plain("cafĂ©"), 0, 0, 0, 0,
         nullptr},
        {"a NUL in the first block makes a file binary", QByteArray("abc\0def\n", 8), plain("def"),
         0, 0, 0, 0, nullptr},
        {"unless binary files are asked for", QByteArray("abc\0def\n", 8),
         with(plain("def"), [](TextQuery& q) { q.binaryFiles = true; }), 1, 4, 3, 4, nullptr},
        {"UTF-16 holds NULs and is text all the same", utf16(QStringLiteral("a needle"), true),
         plain("needle"), 1, 2, 6, 2 + 2 * 2, "a needle"},
        // A regular expression's required text is looked for first: the lines without it are
        // passed over, never the ones that match.
        {"the required text on a line that does not match, then on one that does",
         "_mutex_lock here\nmy_mutex_lock\n", regex("[a-z]+_mutex_lock"), 2, 0, 13, 17,
         "my_mutex_lock"},
        {"a character made optional is not required", "the color\n", regex("colou?r"), 1, 4, 5, 4,
         nullptr},
        {"nor one counted from zero", "abdef\n", regex("abc{0}def"), 1, 0, 5, 0, nullptr},
        {"an alternative at the top requires nothing", "hotdog\n", regex("cat|dog"), 1, 3, 3, 3,
         nullptr},
        {"an alternative in a group", "bar\nbarbaz\n", regex("(foo|bar)baz"), 2, 0, 6, 4, nullptr},
        {"a character by its number", "xABCDEF\n", regex("\\x41BCDEF", true), 1, 1, 6, 1, nullptr},
        {"a reference by name", "ababxyz\n", regex("(?<w>ab)\\k<w>xyz"), 1, 0, 7, 0, nullptr},
        {"an option set inside the expression", "NEEDLE\n", regex("(?i)needle", true), 1, 0, 6, 0,
         nullptr},
        {"escaped characters are plain text", "a-b-c a.b.c\n", regex("a\\.b\\.c"), 1, 6, 5, 6,
         nullptr},
        {"a class that holds its bracket", "]bcd\n", regex("[]a]bcd"), 1, 0, 4, 0, nullptr},
        {"a long line is cut around the match",
         QByteArray(1000, 'x') + "needle" + QByteArray(1000, 'y') + "\n", plain("needle"), 1, 1000,
         6, 1000, nullptr},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TextMatcher matcher(c.query);
        // A query that does not compile would find nothing, and a row that expects no match would
        // then pass for the wrong reason.
        ASSERT_TRUE(matcher.error().isEmpty()) << matcher.error().toStdString();
        TextMatcher::Scratch scratch(matcher);
        const std::optional<TextMatch> match = matcher.findIn(c.bytes, scratch);
        // An ASSERT leaves the whole test, so the rows after a failing one are not run. The EXPECT
        // lines below let the loop go on.
        ASSERT_EQ(match.has_value(), c.line > 0);
        // The rows without a match end here, since the fields below can only be read from an
        // optional that holds a value.
        if (!match) {
            continue;
        }
        EXPECT_EQ(match->line, c.line);
        EXPECT_EQ(match->column, c.column);
        EXPECT_EQ(match->length, c.length);
        EXPECT_EQ(match->offset, c.offset);
        if (c.shown) {
            EXPECT_EQ(match->text, QString::fromUtf8(c.shown));
        }
    }
    // The long row in the table checks only that the column, 1000, counts from the start of the
    // real line. Here the shortened text itself is compared: an ellipsis on each side, with
    // ContextBefore and ContextAfter characters kept around the match. This text also ends without
    // a line feed.
    const TextMatcher cut(plain("needle"));
    TextMatcher::Scratch scratch(cut);
    const std::optional<TextMatch> longLine =
        cut.findIn(QByteArray(1000, 'x') + "needle" + QByteArray(1000, 'y'), scratch);
    ASSERT_TRUE(longLine);
    EXPECT_EQ(longLine->text, QStringLiteral("…") + QString(TextMatcher::ContextBefore, 'x') +
                                  "needle" + QString(TextMatcher::ContextAfter, 'y') +
                                  QStringLiteral("…"));

    // A broken expression does not stop the matcher from being built. It is reported through
    // error(), which callers have to look at before they search.
    TextQuery bad = plain("(unclosed");
    bad.regex = true;
    EXPECT_FALSE(TextMatcher(bad).error().isEmpty());
}

// Runs the matcher on open files instead of byte arrays. The sizes are derived from BlockSize, so
// the places of interest stay at the edge of a block if that constant changes.
TEST(TextMatcher, ReadsFilesInBlocks) {
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 line;
        qint64 offset;
    };
    QByteArray lines;
    for (int i = 1; i <= 100'000; ++i) {
        lines += "line " + QByteArray::number(i) + " of many\n";
    }
    // The expected offset is taken from the same bytes that are written to the file further down,
    // so nobody has to add up lines whose numbers have one to six digits.
    const qint64 far = lines.indexOf("line 90000 ");
    const qsizetype block = TextMatcher::BlockSize;
    // The first line feed is at block - 3, so the second line starts at block - 2 with "xx" and
    // the word begins at offset block. The line is thus split by the boundary, and the sum in the
    // table, block - 3 + 1 + 2, comes to the same block.
    QByteArray straddling(block - 3, 'a');
    straddling += "\nxxneedlexx\n";
    // The NUL is at block + 2, beyond the first BlockSize bytes, so a look at those alone does not
    // show the file to be binary. With "needle\n" in front it moves by 7 to block + 9, still
    // beyond them.
    QByteArray nulLater = QByteArray(block + 10, 'a');
    nulLater[block + 2] = '\0';
    const QByteArray hitBeforeNul = "needle\n" + nulLater;
    const Case cases[] = {
        {"a match far into a file has its line counted", lines + "needle\n", 100'001, lines.size()},
        {"a match across a block's end", straddling, 2, block - 3 + 1 + 2},
        {"a NUL in a later block: nothing after it matches", nulLater + "needle\n", 0, 0},
        {"a match before that NUL counts", hitBeforeNul, 1, 0},
        {"a line longer than a block", QByteArray(3 * block, 'b') + "needle\n", 1, 3 * block},
    };
    const TextMatcher matcher(plain("needle"));
    // One scratch serves all the files in turn. What a search leaves in it, for instance after a
    // binary file, must not change the result for the next one.
    TextMatcher::Scratch scratch(matcher);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(c.bytes);
        // find() is given only the descriptor, so bytes still in the buffer of the QTemporaryFile
        // would be missing from what it reads. The seek then takes the position back from the end
        // of the written text to its start.
        file.flush();
        file.seek(0);
        const std::optional<TextMatch> match = matcher.find(int(file.handle()), scratch);
        ASSERT_EQ(match.has_value(), c.line > 0);
        if (match) {
            EXPECT_EQ(match->line, c.line);
            EXPECT_EQ(match->offset, c.offset);
        }
    }
    // Here the match is in the middle of the file and more text follows. The line number has to
    // come from counting the 89,999 line feeds before it.
    const TextMatcher numbered(plain("line 90000 "));
    TextMatcher::Scratch other(numbered);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(lines);
    file.flush();
    file.seek(0);
    const std::optional<TextMatch> match = numbered.find(int(file.handle()), other);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->line, 90'000);
    EXPECT_EQ(match->offset, far);

    // A file that is UTF-8 in its first block and Windows-1250 in a later one, of the size
    // known beforehand or not.
    const TextMatcher accented(plain("tükörfúrógép"));
    TextMatcher::Scratch third(accented);
    QTemporaryFile late;
    ASSERT_TRUE(late.open());
    // The head is two lines: a valid two-byte UTF-8 letter, then more than a block of plain
    // letters. The bytes that are not valid UTF-8 come only in the third line, so an encoding
    // settled from the first block alone would miss the word.
    const QByteArray head = "\xC3\xA1\n" + QByteArray(block + 100, 'a') + "\n";
    late.write(head + cp1250 + "\n");
    late.flush();
    // Both rounds must give the same answer. The position is set back at the start of each, as the
    // round before has read from the same descriptor.
    for (const qint64 size : {qint64(-1), late.size()}) {
        late.seek(0);
        const std::optional<TextMatch> decoded =
            accented.find(int(late.handle()), third, nullptr, size);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->line, 3);
        // Ten characters, "Árvíztűrő " with its blank, come before the word. In Windows-1250 each
        // is one byte, hence head.size() + 10; in UTF-8 the distance would be greater.
        EXPECT_EQ(decoded->offset, head.size() + 10);
    }
}

namespace {

// The tree for the comparison with grep: names with blanks, a line feed, bytes that are not
// UTF-8, a leading dash, dot files, deep folders; contents in UTF-8, UTF-16 and
// Windows-1250, binary files, an empty file, a link, a FIFO.
struct GrepTree {
    SearchTree tree;
    std::set<QByteArray> decodedOnly; // hold the text only as the viewer decodes them

    // Opens by the raw bytes of the name, because some names here are not valid UTF-8 and would
    // not survive a trip through QString. There is no O_CREAT, so tree.file() must have made the
    // file first. A failed ASSERT returns from this method only, and the constructor goes on to
    // the next file.
    void write(const QByteArray& relative, const QByteArray& contents) {
        tree.file(relative);
        const int fd = ::open(tree.path(relative).constData(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, contents.constData(), std::size_t(contents.size())), contents.size());
        ::close(fd);
    }

    // The checks in this body are EXPECT, since the ASSERT macros return from the function and
    // cannot be used in a constructor.
    GrepTree() {
        write("plain.txt", "a needle in a haystack\n");
        write("Upper Case.TXT", "A NEEDLE, shouted\n");
        // "needle2" is a hit for the plain search and the one for the regular expression
        // "need(le)?\d", but not for whole words, because a digit belongs to the word.
        write("with blank/inner file.c", "int needle2 = 0;\n");
        write("line\nfeed.txt", "needle\n");
        write("\xff\xfe-latin1-name.txt", "needles\n");
        write("-dash.txt", "needle at the start\n");
        write(".hidden/.dot.txt", "needle\n");
        write("deep/a/b/c/d/e/f/g/deep.txt", "x\ny\nzz needle\n");
        write("ünïcödé/ár.txt", "tükör needle\n");
        write("nothing.txt", "hay only\n");
        write("empty.txt", "");
        write("binary.bin", QByteArray("needle\0\1\2", 9));
        // The NUL comes after 300,000 plain bytes and just before the word. Neither side may list
        // this file, though nothing at its start shows it to be binary.
        write("binary-late.bin", QByteArray(300'000, 'z') + QByteArray("\0needle", 7));
        write("concat.txt", "concatenated needleneedle\n");
        write("tükör.txt", "Árvíztűrő tükörfúrógép\n");
        write("cp1250.txt", cp1250 + "\n");
        // grep sees the NUL bytes of UTF-16 and takes the file for binary under -I. The test adds
        // this path by hand to the expected sets where the text occurs in it.
        write("utf16.txt", utf16(QStringLiteral("one\ntwo needle tükör\n"), true));
        write("crlf.txt", "first\r\nneedle\r\n");
        write("long.min.js", QByteArray(500'000, 'q') + "needle" + QByteArray(100, 'q'));
        EXPECT_EQ(::symlink("plain.txt", tree.path("link-to-plain.txt").constData()), 0);
        // Never waited on, never listed.
        EXPECT_EQ(::mkfifo(tree.path("needle.fifo").constData(), 0644), 0);
    }
    // The temporary folder's removal cannot name what is not UTF-8.
    ~GrepTree() {
        ::unlink(tree.path("\xff\xfe-latin1-name.txt").constData());
        ::unlink(tree.path("line\nfeed.txt").constData());
    }
};

// Returns the paths as the bytes grep prints. -Z ends each name with a NUL, which is needed
// because one name in the tree holds a line feed. The "--" keeps a pattern from being read as an
// option.
std::set<QByteArray> grep(const QStringList& options, const QString& pattern,
                          const QByteArray& root) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The locale decides how grep folds case and reads characters. Under plain C, -i would not
    // match "TÜKÖR" with "tükör".
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("grep"),
                  QStringList{QStringLiteral("-rlIZ")} + options +
                      QStringList{QStringLiteral("--"), pattern, QFile::decodeName(root)});
    EXPECT_TRUE(process.waitForFinished(30000));
    std::set<QByteArray> out;
    for (const QByteArray& path : process.readAllStandardOutput().split('\0')) {
        // The output ends with a NUL, so the split leaves an empty last piece. In the set it would
        // stand for a path that no search returns.
        if (!path.isEmpty()) {
            out.insert(path);
        }
    }
    return out;
}

} // namespace

TEST(TextSearch, FindsWhatGrepFindsAndTheEncodingsGrepCannotRead) {
    if (QStandardPaths::findExecutable(QStringLiteral("grep")).isEmpty()) {
        GTEST_SKIP() << "grep is not installed";
    }
    GrepTree g;
    const QByteArray root = g.tree.rootBytes();
    // Builds a path in the form grep prints for a root given without a final slash, so both sides
    // can be compared byte by byte.
    const auto under = [&root](const char* relative) { return root + '/' + relative; };
    struct Case {
        const char* what;
        TextQuery query;
        QStringList grepOptions;
        // Beyond what grep lists: links, which grep -r does not follow, and the files only
        // the viewer's decoding shows the text in.
        std::vector<QByteArray> more;
    };
    const Case cases[] = {
        {"plain, any case",
         plain("needle"),
         {"-i", "-F"},
         {under("link-to-plain.txt"), under("utf16.txt")}},
        {"case-sensitive",
         with(plain("NEEDLE"), [](TextQuery& q) { q.caseSensitive = true; }),
         {"-F"},
         {}},
        {"whole words",
         with(plain("needle"), [](TextQuery& q) { q.wholeWords = true; }),
         {"-i", "-w", "-F"},
         {under("link-to-plain.txt"), under("utf16.txt")}},
        {"a regular expression",
         with(plain("need(le)?\\d"), [](TextQuery& q) { q.regex = true; }),
         {"-i", "-P"},
         {}},
        {"accented letters",
         plain("TÜKÖR"),
         {"-i", "-F"},
         {under("utf16.txt"), under("cp1250.txt")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchRequest request;
        request.text = QStringLiteral("*");
        request.folder = g.tree.root();
        request.contains = c.query;
        const SearchOutcome outcome = runSearch(request);
        EXPECT_EQ(outcome.end, SearchEnd::Finished);
        EXPECT_TRUE(outcome.messages.isEmpty());
        const std::set<QByteArray> ours(outcome.paths.begin(), outcome.paths.end());
        // The set has already dropped any path that came twice, so only its size against that of
        // the list shows a repeated result.
        EXPECT_EQ(ours.size(), outcome.paths.size()) << "a result listed twice";
        std::set<QByteArray> expected = grep(c.grepOptions, c.query.text, root);
        // Each query has at least one file that grep can find, such as "Upper Case.TXT" for
        // "NEEDLE". An empty set means that grep did not do its work, and must be caught before
        // the extra paths are added.
        ASSERT_FALSE(expected.empty());
        expected.insert(c.more.begin(), c.more.end());
        EXPECT_EQ(ours, expected);
    }
}

TEST(TextSearch, KeepsTheWalksOrderAndTheOtherCriteria) {
    SearchTree tree;
    const auto write = [&tree](const QByteArray& relative, const QByteArray& contents) {
        tree.file(relative);
        QFile f(QFile::decodeName(tree.path(relative)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents);
    };
    // Files first, mask by mask, then the subfolders: as a search by name alone lists them.
    for (int i = 0; i < 300; ++i) {
        // The names are padded to three digits, f000.txt to f299.txt. Every third file, from 0 to
        // 297, holds the word, which makes 100 hits scattered among files that are read in vain.
        write("f" + QByteArray::number(i).rightJustified(3, '0') + ".txt",
              i % 3 == 0 ? "has the word\n" : "has not\n");
    }
    write("sub/inner.txt", "the word\n");
    // Holds the word but not the extension, so the mask has to keep it out.
    write("sub/inner.dat", "the word\n");
    write("big.txt", "the word\n" + QByteArray(5000, 'x'));
    SearchRequest byName;
    byName.text = QStringLiteral("*.txt");
    byName.folder = tree.root();
    SearchRequest byText = byName;
    byText.contains = plain("WORD");
    // With several threads a later file can be finished before an earlier one. The results must
    // still come in the order of the walk.
    byText.contentThreads = 4;
    byText.dirs = true; // a folder holds no text
    std::vector<QByteArray> expected;
    // The expected list is the search by name, filtered by reading each file here. It thus carries
    // the order of the walk without this test having to spell it out.
    for (const QByteArray& path : runSearch(byName).paths) {
        QFile f(QFile::decodeName(path));
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("word")) {
            expected.push_back(path);
        }
    }
    // The 100 numbered files, big.txt and sub/inner.txt. This guards the comparison below against
    // two lists that are equal only because both are short.
    EXPECT_EQ(expected.size(), 100u + 2u);
    EXPECT_EQ(runSearch(byText).paths, expected);

    byText.criteria.criterion = Criterion::FileSize;
    byText.criteria.sizeComparison = SizeComparison::Greater;
    byText.criteria.sizeAmount = QStringLiteral("1000");
    // big.txt has 9 + 5000 bytes, while the other files that hold the word have at most 13. The
    // size and the text must both hold for a file to be listed.
    EXPECT_EQ(runSearch(byText).paths, std::vector<QByteArray>{tree.path("big.txt")});

    TextQuery bad = plain("(");
    bad.regex = true;
    byText.contains = bad;
    const SearchOutcome failed = runSearch(byText);
    // An expression that does not compile ends the search as failed with one message, not as a
    // finished search with no results.
    EXPECT_EQ(failed.end, SearchEnd::Failed);
    EXPECT_EQ(failed.messages.size(), 1);
}

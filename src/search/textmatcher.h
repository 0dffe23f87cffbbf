#pragma once
// "Containing text" of the file search: whether a file holds a text, and where first. The text
// is plain or a regular expression (PCRE2, JIT-compiled), with or without regard to case, as a
// whole word or anywhere. Files are read in large blocks and matched block by block, a match
// never spanning two lines. The encodings are those the viewer reads: a byte-order mark
// decides (UTF-8, UTF-16 little or big endian); without one the bytes are matched as UTF-8
// and, where a file is not valid UTF-8 and the text could only be found in its decoded
// characters, once more decoded as Windows-1250. A file with a NUL byte in its first block
// is binary (as grep judges) and skipped unless binary files are asked for.
//
// One matcher serves several threads at once; each keeps its own Scratch.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <optional>

struct TextQuery {
    QString text;
    bool regex = false;
    bool caseSensitive = false;
    bool wholeWords = false;
    bool binaryFiles = false; // binary files are searched too

    bool isEmpty() const { return text.isEmpty(); }
};

// Where a file first holds the text.
struct TextMatch {
    qint64 line = 0;    // 1-based line number
    qint64 offset = -1; // byte offset in the file where the match starts
    QString text;       // the line (a long one cut around the match), decoded
    int column = 0;     // where the match starts in the whole decoded line (UTF-16 units)
    int length = 0;     // its length there

    bool isValid() const { return line > 0; }
};

class TextMatcher {
public:
    static constexpr qsizetype BlockSize = qsizetype(256) << 10;
    // Characters of a long line kept before and after the match in TextMatch::text.
    static constexpr int ContextBefore = 80;
    static constexpr int ContextAfter = 200;

    // Per thread: the buffers and the PCRE2 match data.
    class Scratch {
    public:
        explicit Scratch(const TextMatcher& matcher);
        ~Scratch();
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;

    private:
        friend class TextMatcher;
        struct Data;
        std::unique_ptr<Data> data_;
    };

    explicit TextMatcher(const TextQuery& query);
    ~TextMatcher();
    TextMatcher(const TextMatcher&) = delete;
    TextMatcher& operator=(const TextMatcher&) = delete;

    // Empty when the text can be searched for; else why not (a regular expression's error).
    const QString& error() const { return error_; }
    const TextQuery& query() const { return query_; }

    // The first match in the file open for reading as fd (read from its current position,
    // which should be its start), or nothing; stop is polled between blocks. size: the file's
    // size when known, so a file smaller than a block is read by one call (what it grows by
    // meanwhile is not read).
    std::optional<TextMatch> find(int fd, Scratch& scratch, const std::atomic<bool>* stop = nullptr,
                                  qint64 size = -1) const;
    // The same over bytes in memory (tests, and the decoded forms of a file).
    std::optional<TextMatch> findIn(const QByteArray& bytes, Scratch& scratch) const;

private:
    struct Code;
    enum class Form { Raw, Utf16Le, Utf16Be };

    std::optional<TextMatch> matchDecoded(const QString& text, qint64 bomBytes, int unitBytes,
                                          Scratch& scratch) const;
    // The first match in subject[from, end) that lies within one line; its start and end.
    bool firstInLines(const char* subject, qsizetype from, qsizetype end, Scratch& scratch,
                      qsizetype& start, qsizetype& stop) const;
    static TextMatch describe(const char* bytes, qsizetype size, qsizetype start, qsizetype end,
                              qint64 lineNumber, qint64 fileOffset);

    TextQuery query_;
    std::unique_ptr<Code> code_;
    // Whether a file that is not valid UTF-8 needs the Windows-1250 pass: the text could match
    // characters that bytes matched as UTF-8 never show.
    bool decodedPass_ = false;
    QString error_;
};

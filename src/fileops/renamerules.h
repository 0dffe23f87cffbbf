#pragma once
// Multi-rename (Ctrl+M): the new name the window's settings give one item. The name mask and
// the extension mask are texts with placeholders in square brackets:
//
//   [N]  the name without its extension     [E]  the extension (without its dot)
//   [N3] its third character                 [N2-5]  characters 2 to 5, [N2-] from 2 on
//   [N2,4]  four characters from the second  [N-3-]  the last three (negative: from the end)
//   [C]  the counter (start, step, digits)   [Y] [M] [D] [h] [m] [s]  the file's date and
//   time (modification, local time), also together: [YMD] 20240131, [hms] 140502
//   [[ and ]]  a bracket as it is
//
// The extension of a file is what follows its last dot (a name that starts with its only dot
// has none); a folder's whole name is its name. The new name is the name mask's text, then a
// dot and the extension mask's text unless that is empty; then the search and replace (every
// occurrence; a regular expression's $1..$9 put its groups in), then the change of case (title
// case: each word's first letter upper, the rest lower, in the part before the last dot).
#include "settings/renamepresets.h"

#include <QRegularExpression>
#include <QString>
#include <QtGlobal>
#include <vector>

struct RenameItem {
    QString name; // the entry's name (lossless text)
    bool folder = false;
    qint64 modifiedMs = 0; // milliseconds since the epoch
};

class RenameRules {
public:
    explicit RenameRules(const RenameOptions& options);

    // Empty when the masks and the search are usable; else what is wrong with them.
    const QString& error() const { return error_; }
    // The new name of the item at position index of the marked items (the counter counts by
    // it). Empty when error() is set.
    QString newName(const RenameItem& item, qint64 index) const;

    // The name and the extension of an item, as [N] and [E] see them.
    static QString baseName(const RenameItem& item);
    static QString extension(const RenameItem& item);

private:
    enum class Field { Text, Name, Extension, Counter, Year, Month, Day, Hour, Minute, Second };
    struct Piece {
        Field field = Field::Text;
        QString text;
        // Characters from..to (1-based, negative from the end, 0 for "to the end").
        int from = 1;
        int to = 0;
        bool whole = true;
    };

    std::vector<Piece> parse(const QString& mask);
    bool parsePlaceholder(const QString& content, std::vector<Piece>& out);
    QString expand(const std::vector<Piece>& pieces, const RenameItem& item, qint64 index) const;
    QString replaced(const QString& name) const;
    static QString part(const QString& text, const Piece& piece);
    static QString titleCase(const QString& text);

    RenameOptions options_;
    std::vector<Piece> name_;
    std::vector<Piece> extension_;
    QRegularExpression pattern_;
    QString error_;
};

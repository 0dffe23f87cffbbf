#pragma once
// The result list of the file search: full paths as their bytes, in the order found, packed
// into large blocks (a million results of 60-byte paths take about 75 MB). Rows are formatted
// only when shown: names that are not UTF-8 show a replacement character, and line breaks
// inside names show as visible symbols, so every result stays one row.
#include "search/textmatcher.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <cstdint>
#include <vector>

class ResultModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ResultModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // matches: empty, or where each path holds the text searched for (shown beside it).
    void append(const std::vector<QByteArray>& paths, const std::vector<TextMatch>& matches = {});
    void clear();
    // Removes the rows (any order, duplicates allowed).
    void removeResults(std::vector<int> rows);

    int count() const { return int(rows_.size()); }
    QByteArrayView pathBytes(int row) const;
    // The lossless text of a path (for the file operations and the panels).
    QString pathText(int row) const;
    QStringList pathTexts() const;
    // Where the row's file holds the text searched for; nothing for a search without one.
    const TextMatch* textMatch(int row) const;
    // What a row shows.
    static QString displayText(QByteArrayView path);

private:
    struct Row {
        std::uint32_t block;
        std::uint32_t offset;
        std::uint32_t length;
        std::int32_t match; // index into matches_, -1 for none
    };
    static constexpr qsizetype BlockSize = 1 << 20;

    std::vector<QByteArray> blocks_;
    std::vector<Row> rows_;
    std::vector<TextMatch> matches_;
};

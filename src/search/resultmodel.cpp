#include "search/resultmodel.h"

#include "platform/path.h"
#include "platform/textdecoding.h"

#include <algorithm>

ResultModel::ResultModel(QObject* parent) : QAbstractListModel(parent) {}

int ResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QString ResultModel::displayText(QByteArrayView path) {
    QString text = platform::Path::fromBytes(path).displayText();
    text.replace(QLatin1Char('\n'), QChar(0x240A)); // ␊
    text.replace(QLatin1Char('\r'), QChar(0x240D)); // ␍
    return text;
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        QString text = displayText(pathBytes(index.row()));
        if (const TextMatch* m = textMatch(index.row())) {
            // The first matching line beside the path.
            QString line = m->text;
            line.replace(QLatin1Char('\t'), QLatin1Char(' '));
            text += QStringLiteral("    ") + QString::number(m->line) + QStringLiteral(": ") +
                    line.trimmed();
        }
        return text;
    }
    return {};
}

void ResultModel::append(const std::vector<QByteArray>& paths,
                         const std::vector<TextMatch>& matches) {
    if (paths.empty()) {
        return;
    }
    beginInsertRows(QModelIndex(), count(), count() + int(paths.size()) - 1);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const QByteArray& path = paths[i];
        std::int32_t match = -1;
        if (i < matches.size()) {
            match = std::int32_t(matches_.size());
            matches_.push_back(matches[i]);
        }
        if (blocks_.empty() || blocks_.back().size() + path.size() > blocks_.back().capacity()) {
            QByteArray block;
            block.reserve(std::max(BlockSize, path.size()));
            blocks_.push_back(std::move(block));
        }
        QByteArray& block = blocks_.back();
        rows_.push_back({std::uint32_t(blocks_.size() - 1), std::uint32_t(block.size()),
                         std::uint32_t(path.size()), match});
        block.append(path);
    }
    endInsertRows();
}

void ResultModel::clear() {
    beginResetModel();
    blocks_.clear();
    rows_.clear();
    matches_.clear();
    endResetModel();
}

void ResultModel::removeResults(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the last, so earlier row numbers stay valid; runs of rows go in one step.
    for (auto it = rows.rbegin(); it != rows.rend();) {
        const int last = *it;
        int first = last;
        ++it;
        while (it != rows.rend() && *it == first - 1) {
            first = *it;
            ++it;
        }
        if (first < 0 || last >= count()) {
            continue;
        }
        beginRemoveRows(QModelIndex(), first, last);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        endRemoveRows();
    }
}

QByteArrayView ResultModel::pathBytes(int row) const {
    const Row& r = rows_[std::size_t(row)];
    return QByteArrayView(blocks_[r.block]).sliced(r.offset, r.length);
}

QString ResultModel::pathText(int row) const {
    return platform::fileNameFromBytes(pathBytes(row).toByteArray());
}

QStringList ResultModel::pathTexts() const {
    QStringList texts;
    texts.reserve(count());
    for (int row = 0; row < count(); ++row) {
        texts.append(pathText(row));
    }
    return texts;
}

const TextMatch* ResultModel::textMatch(int row) const {
    if (row < 0 || row >= count()) {
        return nullptr;
    }
    const std::int32_t index = rows_[std::size_t(row)].match;
    return index >= 0 ? &matches_[std::size_t(index)] : nullptr;
}

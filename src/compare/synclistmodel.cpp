/*
 * Presents the lines of a SyncPlan as a table and passes the user's choices back into the plan.
 * Two numberings run through the code: a line is an index into the plan and its comparison, a row
 * is a position in rows_, which refilter fills with the lines that pass the filter. Data for a
 * cell goes from row to line, and outcomes reported by line go back through rowOf. Changes to
 * actions end in planChanged, while outcomes and filters update the table without it. outcomes_ is
 * kept by line, so results survive a change of filter.
 */
#include "compare/synclistmodel.h"

#include "platform/formats.h"
#include "platform/path.h"
#include "platform/systemerror.h"

#include <QDateTime>
#include <algorithm>

namespace compare {

SyncListModel::SyncListModel(platform::Texts texts, QObject* parent)
    : QAbstractTableModel(parent), texts_(texts) {}

// outcomes_ gets one blank entry per plan line, so results of an earlier run vanish with the
// earlier plan. It must be sized before refilter, whose reset lets views ask data() for lines of
// the new plan.
void SyncListModel::setPlan(SyncPlan plan) {
    plan_ = std::move(plan);
    outcomes_.assign(plan_.size(), Outcome());
    refilter();
    Q_EMIT planChanged();
}

void SyncListModel::resetActions(const PlanOptions& options) {
    if (!plan_.hasComparison()) {
        return;
    }
    plan_.reset(options);
    // Only the Planned filter depends on actions, so only there can rows come or go and a full
    // reset is needed. The other filters look at the status, which reset leaves alone, so
    // repainting the cells is enough and views keep their selection. With no rows there is no last
    // index to name.
    if (filter_ == Filter::Planned) {
        refilter();
    } else if (!rows_.empty()) {
        Q_EMIT dataChanged(index(0, 0), index(int(rows_.size()) - 1, ColumnCount - 1));
    }
    Q_EMIT planChanged();
}

bool SyncListModel::shown(std::size_t index) const {
    const ComparisonLine& line = plan_.comparison().lines[index];
    switch (filter_) {
    case Filter::Differences:
        return SyncPlan::isDifference(line);
    case Filter::Everything:
        return true;
    case Filter::LeftOnly:
        return line.status == Status::LeftOnly;
    case Filter::RightOnly:
        return line.status == Status::RightOnly;
    case Filter::Planned:
        return plan_.action(index) != Action::Leave;
    }
    return true;
}

void SyncListModel::setFilter(Filter filter) {
    filter_ = filter;
    refilter();
}

void SyncListModel::refilter() {
    beginResetModel();
    rows_.clear();
    for (std::size_t i = 0; i < plan_.size(); ++i) {
        if (shown(i)) {
            rows_.push_back(i);
        }
    }
    endResetModel();
}

int SyncListModel::rowOf(std::size_t line) const {
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), line);
    return found != rows_.end() && *found == line ? int(found - rows_.begin()) : -1;
}

// Rows out of range, rows that already have the action and lines the plan refuses it for are
// passed over and not counted. Each changed row repaints its action cell, but planChanged goes out
// once at the end, so the summary is not rebuilt for every row.
int SyncListModel::setAction(const std::vector<int>& rows, Action action) {
    int changed = 0;
    for (const int row : rows) {
        if (row < 0 || std::size_t(row) >= rows_.size()) {
            continue;
        }
        const std::size_t line = rows_[std::size_t(row)];
        if (plan_.action(line) != action && plan_.setAction(line, action)) {
            ++changed;
            Q_EMIT dataChanged(index(row, Direction), index(row, Direction));
        }
    }
    if (changed > 0) {
        Q_EMIT planChanged();
    }
    return changed;
}

void SyncListModel::setOutcome(std::size_t line, const QString& failure) {
    if (line >= outcomes_.size()) {
        return;
    }
    outcomes_[line] = {true, failure};
    // A line hidden by the filter has no row to repaint; its outcome is stored all the same and
    // appears once the filter shows it.
    const int row = rowOf(line);
    if (row >= 0) {
        Q_EMIT dataChanged(index(row, State), index(row, State));
    }
}

QString SyncListModel::summary() const {
    if (!plan_.hasComparison()) {
        return QString();
    }
    const SyncPlan::Totals t = plan_.totals();
    // leftAlone separates two kinds of idle plan: with 0 there is no difference at all, with 3
    // there are three differences whose action is Leave.
    if (t.empty()) {
        return t.leftAlone == 0 ? texts_.text("The folders are alike.")
                                : texts_.text("Nothing to do; %1 differences are left as they are.")
                                      .arg(t.leftAlone);
    }
    return texts_
        .text("Copy to the right: %1 (%2), to the left: %3 (%4); delete on the left: %5, on "
              "the right: %6; left as they are: %7.")
        .arg(t.copiesToRight)
        .arg(texts_.size(std::uint64_t(t.bytesToRight)))
        .arg(t.copiesToLeft)
        .arg(texts_.size(std::uint64_t(t.bytesToLeft)))
        .arg(t.deletesLeft)
        .arg(t.deletesRight)
        .arg(t.leftAlone);
}

QString SyncListModel::statusText(const ComparisonLine& line) const {
    switch (line.status) {
    case Status::Equal:
        return texts_.text("equal");
    case Status::LeftOnly:
        return texts_.text("only on the left");
    case Status::RightOnly:
        return texts_.text("only on the right");
    case Status::LeftNewer:
        return texts_.text("newer on the left");
    case Status::RightNewer:
        return texts_.text("newer on the right");
    case Status::Differs:
        return texts_.text("same date, other contents");
    case Status::KindsDiffer:
        return texts_.text("not of one kind");
    case Status::Unreadable:
        // The left side's error goes first; the right side's is used only when the left error is
        // 0.
        return texts_.text("cannot be read: %1")
            .arg(platform::systemErrorText(line.left.error != 0 ? line.left.error
                                                                : line.right.error));
    }
    return QString();
}

QString SyncListModel::actionText(Action action, const ComparisonLine& line) const {
    switch (action) {
    case Action::CopyToRight:
        return texts_.text("copy →");
    case Action::CopyToLeft:
        return texts_.text("← copy");
    case Action::DeleteLeft:
        return texts_.text("delete on the left");
    case Action::DeleteRight:
        return texts_.text("delete on the right");
    case Action::Leave:
        break;
    }
    // Leave reads as a decision only on a difference; an equal line shows "=" because nothing is
    // left undone there.
    return SyncPlan::isDifference(line) ? texts_.text("leave") : QStringLiteral("=");
}

QString SyncListModel::sizeText(const EntryFacts& facts) const {
    switch (facts.kind) {
    case EntryKind::None:
        return QString();
    case EntryKind::Folder:
        // Two folders are compared through what they hold; one alone counts its files' bytes.
        return facts.items == 0 && facts.size == 0 ? texts_.text("<folder>")
                                                   : platform::Formats::grouped(facts.size);
    case EntryKind::Link:
        return texts_.text("<link>");
    case EntryKind::Special:
        return texts_.text("<special>");
    case EntryKind::File:
        break;
    }
    return platform::Formats::grouped(facts.size);
}

int SyncListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int SyncListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SyncListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || std::size_t(index.row()) >= rows_.size()) {
        return {};
    }
    const std::size_t lineIndex = rows_[std::size_t(index.row())];
    const ComparisonLine& line = plan_.comparison().lines[lineIndex];
    if (role == Qt::TextAlignmentRole) {
        const bool number = index.column() == LeftSize || index.column() == RightSize;
        return QVariant::fromValue(
            (number ? Qt::AlignRight
                    : (index.column() == Direction ? Qt::AlignHCenter : Qt::AlignLeft)) |
            Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    const auto date = [](const EntryFacts& facts) {
        // A missing side must stay blank, or its modifiedNs would be printed as a date.
        if (facts.kind == EntryKind::None) {
            return QString();
        }
        return platform::Formats::dateTimeSeconds(
            QDateTime::fromMSecsSinceEpoch(facts.modifiedNs / 1'000'000));
    };
    const auto folderTip = [this](const EntryFacts& facts) -> QVariant {
        if (facts.kind != EntryKind::Folder) {
            return {};
        }
        return texts_.text("<folder> %1 items, %2")
            .arg(platform::Formats::grouped(facts.items), texts_.size(std::uint64_t(facts.size)));
    };
    // Only the two size columns have a tip of their own; for the others the tip repeats the cell's
    // text, which helps where a column is too narrow.
    if (role == Qt::ToolTipRole && index.column() == LeftSize) {
        return folderTip(line.left);
    }
    if (role == Qt::ToolTipRole && index.column() == RightSize) {
        return folderTip(line.right);
    }
    switch (index.column()) {
    case Name: {
        QString name = platform::Path::fromBytes(plan_.comparison().path(lineIndex)).displayText();
        // A folder on each side that has it ends in "/".
        const auto folderOrNone = [](const EntryFacts& f) {
            return f.kind == EntryKind::Folder || f.kind == EntryKind::None;
        };
        // Folder against nothing gets the slash, and so does folder against folder; folder against
        // file does not, since the name stands for both.
        if (folderOrNone(line.left) && folderOrNone(line.right)) {
            name += QLatin1Char('/');
        }
        return name;
    }
    case LeftSize:
        return sizeText(line.left);
    case LeftDate:
        return date(line.left);
    case Direction:
        return actionText(plan_.action(lineIndex), line);
    case RightDate:
        return date(line.right);
    case RightSize:
        return sizeText(line.right);
    case State: {
        const Outcome& outcome = outcomes_[lineIndex];
        if (!outcome.done) {
            return statusText(line);
        }
        return outcome.failure.isEmpty() ? texts_.text("done")
                                         : texts_.text("failed: %1").arg(outcome.failure);
    }
    default:
        break;
    }
    return {};
}

QVariant SyncListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case Name:
        return texts_.text("Name");
    case LeftSize:
        return texts_.text("Size on the left");
    case LeftDate:
        return texts_.text("Date on the left");
    case Direction:
        return texts_.text("Action");
    case RightDate:
        return texts_.text("Date on the right");
    case RightSize:
        return texts_.text("Size on the right");
    case State:
        return texts_.text("Comparison");
    default:
        break;
    }
    return {};
}

} // namespace compare

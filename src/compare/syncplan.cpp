/*
 * Chooses an action for every line of a comparison and holds those choices for the preview and the
 * run. actions_ runs parallel to comparison_->lines, so index i means the same line in both; reset
 * rebuilds it from the mode, and setAction changes one entry after allowedActions has agreed.
 * Without a comparison actions_ is empty, so size() is 0 and loops over the plan do nothing. The
 * comparison itself is shared and never altered.
 */
#include "compare/syncplan.h"

#include <algorithm>

namespace compare {

SyncPlan::SyncPlan(std::shared_ptr<const Comparison> comparison, PlanOptions options)
    : comparison_(std::move(comparison)) {
    reset(options);
}

Action SyncPlan::defaultAction(const ComparisonLine& line, const PlanOptions& options) {
    const bool symmetric = options.mode == SyncMode::Symmetric;
    const bool toRight = options.mode == SyncMode::LeftToRight;
    const bool toLeft = options.mode == SyncMode::RightToLeft;
    switch (line.status) {
    case Status::LeftOnly:
        // With RightToLeft the left side is the target, so a left-only line is deleted or left,
        // never copied; Symmetric and LeftToRight copy it. RightOnly below is the mirror image.
        if (toLeft) {
            return options.deleteOnTarget ? Action::DeleteLeft : Action::Leave;
        }
        return Action::CopyToRight;
    case Status::RightOnly:
        if (toRight) {
            return options.deleteOnTarget ? Action::DeleteRight : Action::Leave;
        }
        return Action::CopyToLeft;
    case Status::LeftNewer:
        return toLeft ? Action::Leave : Action::CopyToRight;
    case Status::RightNewer:
        return toRight ? Action::Leave : Action::CopyToLeft;
    case Status::Differs:
        if (symmetric) {
            return Action::Leave;
        }
        // Symmetric has returned, so a mode that is not toRight is RightToLeft here: the source
        // wins though the dates give no order.
        return toRight ? Action::CopyToRight : Action::CopyToLeft;
    case Status::Equal:
    case Status::KindsDiffer:
    case Status::Unreadable:
        break;
    }
    return Action::Leave;
}

std::vector<Action> SyncPlan::allowedActions(const ComparisonLine& line) {
    switch (line.status) {
    case Status::LeftOnly:
        return {Action::Leave, Action::CopyToRight, Action::DeleteLeft};
    case Status::RightOnly:
        return {Action::Leave, Action::CopyToLeft, Action::DeleteRight};
    case Status::LeftNewer:
    case Status::RightNewer:
    case Status::Differs:
        return {Action::Leave, Action::CopyToRight, Action::CopyToLeft};
    case Status::KindsDiffer:
        // Neither may replace the other: one goes first, and the next comparison copies.
        return {Action::Leave, Action::DeleteLeft, Action::DeleteRight};
    case Status::Equal:
        // Two folders are synchronised through what they hold.
        if (line.left.kind == EntryKind::Folder) {
            return {Action::Leave};
        }
        return {Action::Leave, Action::CopyToRight, Action::CopyToLeft};
    case Status::Unreadable:
        break;
    }
    return {Action::Leave};
}

bool SyncPlan::setAction(std::size_t line, Action action) {
    if (line >= actions_.size()) {
        return false;
    }
    // The check keeps the run from being asked for something that has no source, such as
    // CopyToLeft on a left-only line.
    const std::vector<Action> allowed = allowedActions(comparison_->lines[line]);
    if (std::find(allowed.begin(), allowed.end(), action) == allowed.end()) {
        return false;
    }
    actions_[line] = action;
    return true;
}

void SyncPlan::reset(const PlanOptions& options) {
    options_ = options;
    // Cleared before the test, so a plan without a comparison cannot keep old actions.
    actions_.clear();
    if (!comparison_) {
        return;
    }
    actions_.reserve(comparison_->lines.size());
    for (const ComparisonLine& line : comparison_->lines) {
        actions_.push_back(defaultAction(line, options));
    }
}

std::int64_t SyncPlan::bytesOf(const ComparisonLine& line, Action action) {
    const EntryFacts& source = action == Action::CopyToRight ? line.left : line.right;
    // Links and special files count 0 bytes. A folder counts the size gathered for it in the
    // facts.
    return source.kind == EntryKind::File || source.kind == EntryKind::Folder ? source.size : 0;
}

SyncPlan::Totals SyncPlan::totals() const {
    Totals totals;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        const ComparisonLine& line = comparison_->lines[i];
        switch (actions_[i]) {
        case Action::CopyToRight:
            ++totals.copiesToRight;
            totals.bytesToRight += bytesOf(line, Action::CopyToRight);
            break;
        case Action::CopyToLeft:
            ++totals.copiesToLeft;
            totals.bytesToLeft += bytesOf(line, Action::CopyToLeft);
            break;
        case Action::DeleteLeft:
            ++totals.deletesLeft;
            break;
        case Action::DeleteRight:
            ++totals.deletesRight;
            break;
        case Action::Leave:
            // An equal line left alone is no omission: with 5 lines on Leave, of which 2 are
            // equal, leftAlone is 3.
            totals.leftAlone += isDifference(line) ? 1 : 0;
            break;
        }
    }
    return totals;
}

} // namespace compare

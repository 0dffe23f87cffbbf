#pragma once
// What a synchronisation does with each line of a comparison: copy it to the right, copy it to
// the left, delete it on one side, or leave it. Each mode gives every line its action; the
// user may change any line to another action that fits it (allowedActions). A plan is a value:
// the run takes a copy of it.
//
// Symmetric: what is on one side only is copied to the other, a newer entry over the older
// one; where the dates are the same but the sizes or contents are not, and where a name is a
// file on one side and a folder on the other, nothing is done until the user says which.
// Left to right (right to left the same way round): the target is made like the source; an
// entry that is newer on the target is left alone, and what is on the target only stays there
// unless deleteOnTarget. Nothing is ever done where a side could not be read.
#include "compare/foldercomparison.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace compare {

enum class Action : std::uint8_t { Leave, CopyToRight, CopyToLeft, DeleteLeft, DeleteRight };

enum class SyncMode : std::uint8_t { Symmetric, LeftToRight, RightToLeft };

struct PlanOptions {
    SyncMode mode = SyncMode::Symmetric;
    // One way: what is on the target only is deleted.
    bool deleteOnTarget = false;
};

class SyncPlan {
public:
    // What the run would do, for the preview.
    struct Totals {
        int copiesToRight = 0;
        int copiesToLeft = 0;
        int deletesLeft = 0;
        int deletesRight = 0;
        int leftAlone = 0; // differences that the plan leaves as they are
        std::int64_t bytesToRight = 0;
        std::int64_t bytesToLeft = 0;
        bool empty() const {
            return copiesToRight + copiesToLeft + deletesLeft + deletesRight == 0;
        }
    };

    SyncPlan() = default;
    SyncPlan(std::shared_ptr<const Comparison> comparison, PlanOptions options);

    static Action defaultAction(const ComparisonLine& line, const PlanOptions& options);
    // The actions that fit the line, Leave first.
    static std::vector<Action> allowedActions(const ComparisonLine& line);
    // Whether the line is a difference (anything but Equal).
    static bool isDifference(const ComparisonLine& line) { return line.status != Status::Equal; }

    const Comparison& comparison() const { return *comparison_; }
    std::shared_ptr<const Comparison> sharedComparison() const { return comparison_; }
    bool hasComparison() const { return comparison_ != nullptr; }
    std::size_t size() const { return actions_.size(); }
    const PlanOptions& options() const { return options_; }

    Action action(std::size_t line) const { return actions_[line]; }
    // false, and nothing changes, when the action does not fit the line.
    bool setAction(std::size_t line, Action action);
    // Every line gets the action of options again.
    void reset(const PlanOptions& options);

    Totals totals() const;
    // The bytes an action moves: a file's size, the files of a folder.
    static std::int64_t bytesOf(const ComparisonLine& line, Action action);

private:
    std::shared_ptr<const Comparison> comparison_;
    PlanOptions options_;
    std::vector<Action> actions_;
};

} // namespace compare

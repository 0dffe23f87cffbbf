#pragma once
// The lines of a synchronisation plan as the synchronise window lists them: the path, size and
// date on each side, the action between them and what the comparison found (after a run, what
// became of the line). A filter picks the lines shown: the differences (the default),
// everything, what is on one side only, or what the run will do (the lines with an action, as
// the filter or the mode was chosen: a line changed to leave stays in sight until then). Actions
// are changed here, line by line, so the plan the run gets is the one on screen.
#include "compare/syncplan.h"
#include "platform/texts.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace compare {

class SyncListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, LeftSize, LeftDate, Direction, RightDate, RightSize, State, ColumnCount };
    enum class Filter { Differences, Everything, LeftOnly, RightOnly, Planned };

    explicit SyncListModel(platform::Texts texts, QObject* parent = nullptr);

    void setPlan(SyncPlan plan);
    const SyncPlan& plan() const { return plan_; }
    // Every line the action of options again (a mode chosen).
    void resetActions(const PlanOptions& options);

    void setFilter(Filter filter);
    Filter filter() const { return filter_; }

    // The plan's line shown in row, and the row of a line (-1 when it is not shown).
    std::size_t lineAt(int row) const { return rows_[std::size_t(row)]; }
    int rowOf(std::size_t line) const;

    // Gives the lines shown in rows the action, where it fits them; the number changed.
    int setAction(const std::vector<int>& rows, Action action);
    // What became of a line in the run: empty failure when it went through.
    void setOutcome(std::size_t line, const QString& failure);

    // What the plan would do, for the window's summary line.
    QString summary() const;

    // Texts of the columns, for the window and its tests.
    QString statusText(const ComparisonLine& line) const;
    QString actionText(Action action, const ComparisonLine& line) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    // An action changed (or all of them): the summary is to be shown again.
    void planChanged();

private:
    struct Outcome {
        bool done = false;
        QString failure;
    };

    bool shown(std::size_t line) const;
    void refilter();
    QString sizeText(const EntryFacts& facts) const;

    platform::Texts texts_;
    SyncPlan plan_;
    Filter filter_ = Filter::Differences;
    std::vector<std::size_t> rows_;
    std::vector<Outcome> outcomes_;
};

} // namespace compare

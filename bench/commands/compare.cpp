// tandrel-bench compare LEFT RIGHT [--content] [--one-way-right|--one-way-left] [--delete]
// Compares two folders as the synchronise window does: the comparison as a job on its worker
// (both trees listed at once, set side by side, contents compared when asked), its result
// taken over on the main thread and planned in the window's mode (both ways unless told).
// Prints every difference with its planned action, one a line ("copy-right PATH",
// "copy-left", "delete-left", "delete-right", "leave"), then on standard error the number of
// lines, of differences and the time from the start of the job to the plan.
#include "benchcommand.h"

#include "compare/foldercomparison.h"
#include "compare/syncplan.h"
#include "platform/job.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char* actionName(compare::Action action) {
    switch (action) {
    case compare::Action::CopyToRight:
        return "copy-right";
    case compare::Action::CopyToLeft:
        return "copy-left";
    case compare::Action::DeleteLeft:
        return "delete-left";
    case compare::Action::DeleteRight:
        return "delete-right";
    case compare::Action::Leave:
        break;
    }
    return "leave";
}

int usage() {
    std::fprintf(stderr, "usage: tandrel-bench compare LEFT RIGHT [--content] "
                         "[--one-way-right|--one-way-left] [--delete]\n");
    return 2;
}

int compareFolders(const std::vector<std::string>& args) {
    std::vector<platform::Path> roots;
    compare::CompareRules rules;
    compare::PlanOptions options;
    for (const std::string& arg : args) {
        if (arg == "--content") {
            rules.byContent = true;
        } else if (arg == "--one-way-right") {
            options.mode = compare::SyncMode::LeftToRight;
        } else if (arg == "--one-way-left") {
            options.mode = compare::SyncMode::RightToLeft;
        } else if (arg == "--delete") {
            options.deleteOnTarget = true;
        } else if (arg.rfind("--", 0) == 0) {
            return usage();
        } else {
            roots.push_back(
                platform::Path::fromBytes(QByteArrayView(arg.data(), qsizetype(arg.size()))));
        }
    }
    if (roots.size() != 2) {
        return usage();
    }
    QElapsedTimer clock;
    clock.start();
    auto result = std::make_shared<compare::Comparison>();
    platform::Job job(
        platform::JobKind::Compare, {}, QString(),
        [left = roots[0], right = roots[1], rules, result](const platform::StopToken& stop) {
            *result = compare::FolderComparison::run(left, right, rules, stop);
            return platform::OperationResult();
        });
    QEventLoop loop;
    QObject::connect(&job, &platform::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    if (result->error != 0) {
        std::fprintf(stderr, "%s: %s\n", result->failedRoot.c_str(), std::strerror(result->error));
        return 1;
    }
    const compare::SyncPlan plan(result, options);
    const double ms = double(clock.nsecsElapsed()) / 1e6;

    std::size_t differences = 0;
    QByteArray out;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (!compare::SyncPlan::isDifference(result->lines[i])) {
            continue;
        }
        ++differences;
        out += actionName(plan.action(i));
        out += ' ';
        out += result->path(i);
        out += '\n';
        if (out.size() > (1 << 20)) {
            std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
            out.clear();
        }
    }
    std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
    std::fprintf(stderr, "lines %zu\ndifferences %zu\nms %.1f\n", result->lines.size(), differences,
                 ms);
    return 0;
}

} // namespace

static const BenchCommand
    compareCommand("compare", "LEFT RIGHT [--content] [--one-way-right|--one-way-left] [--delete]",
                   compareFolders);

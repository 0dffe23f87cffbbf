// tandrel-bench rename DIR NAMEMASK [EXTMASK] [--search TEXT --replace TEXT] [--regex]
//                     [--case-sensitive] [--upper|--lower|--title] [--start N] [--step N]
//                     [--digits N] [--quiet]
// Multi-rename (Ctrl+M) over every entry of DIR, as the window runs it: the folder's names
// and dates read, the new names and their problems worked out (the preview), then the run as
// a job on a worker while the main thread waits in its event loop. Prints the renames, one a
// line ("old -> new"), then "done" (or why not); the time of the whole goes to stderr. The
// exit status is 1 when a new name has a problem or the run failed.
#include "benchcommand.h"

#include "fileops/multirename.h"
#include "fileops/renameplan.h"

#include "platform/foldernames.h"
#include "platform/job.h"
#include "platform/textdecoding.h"
#include "platform/uniquefd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

int usage() {
    std::fprintf(stderr, "usage: tandrel-bench rename DIR NAMEMASK [EXTMASK] [--search TEXT "
                         "--replace TEXT] [--regex] [--case-sensitive] [--upper|--lower|--title] "
                         "[--start N] [--step N] [--digits N] [--quiet]\n");
    return 2;
}

int rename(const std::vector<std::string>& args) {
    RenameOptions options;
    std::vector<std::string> plain;
    bool quiet = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool more = i + 1 < args.size();
        if (arg == "--search" && more) {
            options.search = QString::fromStdString(args[++i]);
        } else if (arg == "--replace" && more) {
            options.replace = QString::fromStdString(args[++i]);
        } else if (arg == "--regex") {
            options.regex = true;
        } else if (arg == "--case-sensitive") {
            options.caseSensitive = true;
        } else if (arg == "--upper") {
            options.caseChange = RenameCase::Upper;
        } else if (arg == "--lower") {
            options.caseChange = RenameCase::Lower;
        } else if (arg == "--title") {
            options.caseChange = RenameCase::Title;
        } else if (arg == "--start" && more) {
            options.counterStart = std::stoll(args[++i]);
        } else if (arg == "--step" && more) {
            options.counterStep = std::stoll(args[++i]);
        } else if (arg == "--digits" && more) {
            options.counterDigits = std::stoi(args[++i]);
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            plain.push_back(arg);
        }
    }
    if (plain.size() < 2 || plain.size() > 3) {
        return usage();
    }
    options.nameMask = QString::fromStdString(plain[1]);
    if (plain.size() == 3) {
        options.extensionMask = QString::fromStdString(plain[2]);
    }
    QByteArray root(plain[0].c_str());
    if (!root.startsWith('/')) {
        root = QFile::encodeName(QDir::currentPath()) + '/' + root;
    }
    const platform::Path folder = platform::Path::fromBytes(root);

    QElapsedTimer clock;
    clock.start();
    // The folder as a panel lists it: names in order, with their kind and date.
    const platform::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    platform::FolderNames names;
    if (!dir.valid() || names.read(dir.get()) != 0) {
        std::fprintf(stderr, "%s: cannot read the folder\n", root.constData());
        return 1;
    }
    names.sortByName();
    std::vector<RenameItem> items;
    QSet<QString> existing;
    items.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        struct stat st;
        if (::fstatat(dir.get(), names.name(i), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        RenameItem item;
        item.name = platform::fileNameFromBytes(names.name(i));
        item.folder = S_ISDIR(st.st_mode);
        item.modifiedMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
        existing.insert(item.name);
        items.push_back(std::move(item));
    }
    const RenameRules rules(options);
    if (!rules.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(rules.error()));
        return 1;
    }
    const std::vector<RenameRow> rows = RenamePlan::make(rules, items, existing);
    std::vector<MultiRename::Pair> pairs;
    pairs.reserve(rows.size());
    bool problems = false;
    for (const RenameRow& row : rows) {
        if (row.problem != RenameProblem::None) {
            std::fprintf(stderr, "%s -> %s: %s\n", qPrintable(row.oldName), qPrintable(row.newName),
                         qPrintable(RenamePlan::problemText(row.problem)));
            problems = true;
        }
        pairs.push_back(
            {platform::fileNameToBytes(row.oldName), platform::fileNameToBytes(row.newName)});
    }
    if (problems) {
        std::printf("not renamed\n");
        return 1;
    }
    auto shared = std::make_shared<MultiRename::Shared>();
    std::unique_ptr<platform::Job> job = MultiRename::job(folder, pairs, shared);
    QEventLoop loop;
    QObject::connect(job.get(), &platform::Job::finished, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    const qint64 elapsed = clock.elapsed();
    const MultiRename::Result& result = shared->result;
    if (!quiet) {
        for (const MultiRename::Pair& p : result.done) {
            std::fwrite(p.from.constData(), 1, std::size_t(p.from.size()), stdout);
            std::fputs(" -> ", stdout);
            std::fwrite(p.to.constData(), 1, std::size_t(p.to.size()), stdout);
            std::fputc('\n', stdout);
        }
    }
    if (result.succeeded()) {
        std::printf("done\n");
    } else {
        std::printf("not renamed: %s\n", qPrintable(result.failure));
        for (const QString& failure : result.rollbackFailures) {
            std::printf("not undone: %s\n", qPrintable(failure));
        }
    }
    std::fprintf(stderr, "rename of %zu entries took %lld ms (%zu renamed)\n", items.size(),
                 static_cast<long long>(elapsed), result.done.size());
    return result.succeeded() ? 0 : 1;
}

const BenchCommand renameCommand("rename",
                                 "DIR NAMEMASK [EXTMASK] [--search TEXT --replace TEXT] [--regex] "
                                 "[--case-sensitive] [--upper|--lower|--title] [--start N] "
                                 "[--step N] [--digits N] [--quiet]",
                                 rename);

} // namespace

#include "search/searchengine.h"

#include "search/contentfilter.h"
#include "search/folderpattern.h"
#include "search/searchmask.h"

#include "platform/systemerror.h"
#include "platform/volumeready.h"
#include "platform/walker.h"

#include <QDateTime>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

qint64 modifiedMs(const struct stat& st) {
    return qint64(st.st_mtim.tv_sec) * 1000 + qint64(st.st_mtim.tv_nsec) / 1'000'000;
}

QString pathMessage(const platform::Path& path, int error) {
    return path.toString() + QStringLiteral("\r\n") + platform::systemErrorText(error);
}

class Search {
public:
    Search(const SearchRequest& request, SearchSink& sink) : request_(request), sink_(sink) {
        for (const QString& mask : SearchMask::split(request.text)) {
            if (!mask.isEmpty()) {
                masks_.emplace_back(mask);
            }
        }
        // A folder holds no text.
        listFolders_ = (request.dirs || request.onlyDirs) && request.contains.isEmpty();
        if (listFolders_ && request.text != QLatin1String("*")) {
            pattern_ = std::make_unique<FolderPattern>(request.text);
        }
        now_ = request.now ? request.now : [] { return QDateTime::currentMSecsSinceEpoch(); };
    }

    SearchEnd run(const std::atomic<bool>* stop);

private:
    platform::WalkAction visit(const platform::WalkItem& item);
    platform::WalkAction visitFile(const platform::WalkItem& item);
    // A folder whose walk is over (or that could not be walked): listed when it passes.
    bool finishFolder(QByteArrayView path, const struct stat& st, bool known);
    // Puts the pending files of the current folder out, mask by mask.
    void flushFiles();
    int firstMask(QByteArrayView name) const;
    CriteriaMatcher::Outcome test(const struct stat& st, bool isFolder) const {
        return matcher_.test(modifiedMs(st), std::uint64_t(st.st_size), isFolder, now_());
    }
    bool fail(const QString& text) {
        sink_.message(text);
        failed_ = true;
        return false;
    }

    const SearchRequest& request_;
    SearchSink& sink_;
    std::vector<SearchMask> masks_;
    bool listFolders_ = false;
    std::unique_ptr<FolderPattern> pattern_;
    CriteriaMatcher matcher_{request_.criteria};
    std::function<qint64()> now_;
    // Files of the folder being read, with the index of the mask they matched first; and the
    // links in it that lead to folders.
    std::vector<std::pair<int, QByteArray>> pendingFiles_;
    std::vector<std::pair<QByteArray, struct stat>> pendingLinkedFolders_;
    // Devices whose volume did not answer: their folders are left out, reported once.
    std::unordered_map<dev_t, bool> volumeReady_;
    dev_t startDevice_ = 0;
    bool failed_ = false;
};

int Search::firstMask(QByteArrayView name) const {
    for (std::size_t i = 0; i < masks_.size(); ++i) {
        if (masks_[i].matches(name)) {
            return int(i);
        }
    }
    return -1;
}

void Search::flushFiles() {
    if (masks_.size() > 1) {
        std::stable_sort(pendingFiles_.begin(), pendingFiles_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    for (const auto& file : pendingFiles_) {
        sink_.found(file.second);
    }
    pendingFiles_.clear();
    if (!pendingLinkedFolders_.empty()) {
        auto linked = std::move(pendingLinkedFolders_);
        pendingLinkedFolders_.clear();
        for (const auto& [path, st] : linked) {
            if (!finishFolder(path, st, true)) {
                return;
            }
        }
    }
}

bool Search::finishFolder(QByteArrayView path, const struct stat& st, bool known) {
    if (!listFolders_) {
        return true;
    }
    if (pattern_) {
        if (!pattern_->isValid()) {
            return fail(pattern_->error());
        }
        if (!pattern_->matches(path)) {
            return true;
        }
    }
    const CriteriaMatcher::Outcome outcome = known ? test(st, true)
                                                   : (request_.criteria.criterion == Criterion::None
                                                          ? CriteriaMatcher::Outcome::Match
                                                          : CriteriaMatcher::Outcome::NoMatch);
    if (outcome == CriteriaMatcher::Outcome::Match) {
        sink_.found(path.toByteArray());
    }
    return true;
}

platform::WalkAction Search::visitFile(const platform::WalkItem& item) {
    struct stat st = item.st;
    bool known = item.hasStat;
    if (item.kind == platform::WalkItem::Kind::Link) {
        // A link to a folder counts as a folder (listed, not entered); any other link is
        // judged by what it points to, a dangling one by itself.
        const QByteArray name = item.name.toByteArray();
        struct stat target;
        if (::fstatat(item.folderFd, name.constData(), &target, 0) == 0) {
            if (S_ISDIR(target.st_mode)) {
                if (listFolders_) {
                    pendingLinkedFolders_.emplace_back(item.path.bytes(), target);
                }
                return platform::WalkAction::Continue;
            }
            st = target;
            known = true;
        }
    }
    if (request_.onlyDirs) {
        return platform::WalkAction::Continue;
    }
    const int mask = firstMask(item.name);
    if (mask < 0) {
        return platform::WalkAction::Continue;
    }
    if (!known && request_.criteria.criterion != Criterion::None &&
        ::fstatat(item.folderFd, item.name.toByteArray().constData(), &st, AT_SYMLINK_NOFOLLOW) !=
            0) {
        return platform::WalkAction::Continue; // gone meanwhile
    }
    switch (test(st, false)) {
    case CriteriaMatcher::Outcome::Match:
        pendingFiles_.emplace_back(mask, item.path.bytes());
        break;
    case CriteriaMatcher::Outcome::NoMatch:
        break;
    case CriteriaMatcher::Outcome::Error:
        flushFiles();
        fail(matcher_.error());
        return platform::WalkAction::Quit;
    }
    return platform::WalkAction::Continue;
}

platform::WalkAction Search::visit(const platform::WalkItem& item) {
    using platform::WalkAction;
    using Kind = platform::WalkItem::Kind;
    if (item.depth == 0) {
        if (item.error != 0) {
            fail(pathMessage(item.path, item.error));
            return WalkAction::Quit;
        }
        if (!item.isFolder()) {
            fail(pathMessage(item.path, ENOTDIR));
            return WalkAction::Quit;
        }
        if (item.afterContents) {
            flushFiles();
            return failed_ ? WalkAction::Quit : WalkAction::Continue;
        }
        startDevice_ = item.st.st_dev;
        sink_.searching(item.path);
        return WalkAction::Continue;
    }
    if (item.kind != Kind::Folder) {
        if (item.error != 0) {
            return WalkAction::Continue; // gone, or cannot be looked at
        }
        return visitFile(item);
    }
    // Every file of the parent folder has been seen: folders come after them.
    flushFiles();
    if (failed_) {
        return WalkAction::Quit;
    }
    if (item.afterContents || item.error != 0 || item.excluded) {
        return finishFolder(item.path.bytes(), item.st, item.error == 0 || item.st.st_ino != 0)
                   ? WalkAction::Continue
                   : WalkAction::Quit;
    }
    if (item.st.st_dev != startDevice_) {
        auto known = volumeReady_.find(item.st.st_dev);
        if (known == volumeReady_.end()) {
            const int error = platform::volumeReadyError(item.path);
            if (error != 0) {
                sink_.message(pathMessage(item.path, error));
            }
            known = volumeReady_.emplace(item.st.st_dev, error == 0).first;
        }
        if (!known->second) {
            return WalkAction::Skip;
        }
    }
    sink_.searching(item.path);
    return WalkAction::Continue;
}

SearchEnd Search::run(const std::atomic<bool>* stop) {
    const platform::Path start = platform::Path::fromString(request_.folder);
    if (!start.isAbsolute()) {
        sink_.message(request_.folder + QStringLiteral("\r\n") + platform::systemErrorText(ENOENT));
        return SearchEnd::Failed;
    }
    if (const int error = platform::volumeReadyError(start)) {
        sink_.message(pathMessage(start, error));
        return SearchEnd::Failed;
    }
    platform::WalkOptions options;
    options.foldersBefore = true;
    options.foldersAfter = true;
    options.foldersLast = true;
    options.statFiles = false;
    options.stop = stop;
    platform::Walker walker(options);
    const platform::WalkEnd end =
        walker.walk(start, [this](const platform::WalkItem& item) { return visit(item); });
    if (failed_) {
        return SearchEnd::Failed;
    }
    // Files seen before a stop are results too.
    flushFiles();
    return end == platform::WalkEnd::Stopped ? SearchEnd::Stopped : SearchEnd::Finished;
}

} // namespace

SearchEnd SearchEngine::run(const SearchRequest& request, const std::atomic<bool>* stop,
                            SearchSink& sink) {
    if (request.contains.isEmpty()) {
        Search search(request, sink);
        return search.run(stop);
    }
    if (request.onlyDirs) {
        return SearchEnd::Finished;
    }
    const TextMatcher matcher(request.contains);
    if (!matcher.error().isEmpty()) {
        sink.message(matcher.error());
        return SearchEnd::Failed;
    }
    ContentFilter filter(matcher, sink, stop, request.contentThreads);
    Search search(request, filter);
    const SearchEnd end = search.run(stop);
    filter.finish();
    return end == SearchEnd::Finished && stop && stop->load() ? SearchEnd::Stopped : end;
}

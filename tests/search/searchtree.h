#pragma once
// A temporary tree for the search tests: files with given sizes and modification times, and
// the search engine run into a list of paths and messages.
#include "search/searchengine.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

class SearchTree {
public:
    SearchTree() { EXPECT_TRUE(dir_.isValid()); }

    QString root() const { return dir_.path(); }
    QByteArray rootBytes() const { return QFile::encodeName(dir_.path()); }

    // relative: raw bytes below the root; folders on the way are made.
    void file(const QByteArray& relative, qint64 size = 0) {
        const QByteArray full = rootBytes() + '/' + relative;
        const qsizetype slash = full.lastIndexOf('/');
        QDir().mkpath(QFile::decodeName(full.left(slash)));
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << relative.constData();
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
    void folder(const QByteArray& relative) {
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(rootBytes() + '/' + relative)));
    }
    void setModified(const QByteArray& relative, qint64 msSinceEpoch) {
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = msSinceEpoch / 1000;
        times[0].tv_nsec = times[1].tv_nsec = (msSinceEpoch % 1000) * 1'000'000;
        ASSERT_EQ(::utimensat(AT_FDCWD, (rootBytes() + '/' + relative).constData(), times,
                              AT_SYMLINK_NOFOLLOW),
                  0);
    }
    QByteArray path(const QByteArray& relative) const { return rootBytes() + '/' + relative; }

private:
    QTemporaryDir dir_;
};

struct SearchOutcome {
    std::vector<QByteArray> paths;
    QStringList messages;
    SearchEnd end = SearchEnd::Finished;
};

class CollectingSink : public SearchSink {
public:
    SearchOutcome outcome;
    std::function<void(const platform::Path&)> onFolder;

    void found(const QByteArray& path) override { outcome.paths.push_back(path); }
    void searching(const platform::Path& folder) override {
        if (onFolder) {
            onFolder(folder);
        }
    }
    void message(const QString& text) override { outcome.messages.append(text); }
};

inline SearchOutcome runSearch(const SearchRequest& request,
                               std::function<void(const platform::Path&)> onFolder = {},
                               const std::atomic<bool>* stop = nullptr) {
    CollectingSink sink;
    sink.onFolder = std::move(onFolder);
    sink.outcome.end = SearchEngine::run(request, stop, sink);
    return sink.outcome;
}

inline SearchRequest requestFor(const QString& folder, const QString& text) {
    SearchRequest request;
    request.folder = folder;
    request.text = text;
    return request;
}

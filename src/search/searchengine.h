#pragma once
// The walk of the file search, without a window. Below the start folder, each folder
// contributes, in this order: its files that match the masks, mask by mask (an entry that
// matches two masks comes once, under the first), each in the folder's own order; then its
// subfolders one by one, each walked first and then, with "Dirs" or "Only dirs", listed
// itself when it passes the folder test and the criterion. Folders reached through symbolic
// links are not entered; a link that matches a mask is judged by what it points to. With a
// text to look for, a file is listed only when it holds it (ContentFilter), and no folder is.
#include "search/searchcriteria.h"
#include "search/textmatcher.h"

#include "platform/path.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <atomic>
#include <functional>

struct SearchRequest {
    QString text;   // the search text: masks separated by ";"
    QString folder; // the start folder as typed
    bool dirs = false;
    bool onlyDirs = false;
    SearchCriteria criteria;
    // Files only, and only those that hold this text (none: any file).
    TextQuery contains;
    // Readers of the files' contents; 0 picks by the processors.
    int contentThreads = 0;
    // Milliseconds since the epoch, read for every entry tested; empty: the system clock.
    std::function<qint64()> now;
};

class SearchSink {
public:
    virtual ~SearchSink() = default;
    // One result, a full path, in result order.
    virtual void found(const QByteArray& path) = 0;
    // One result of a search for a text, with where the file first holds it.
    virtual void foundMatch(const QByteArray& path, const TextMatch& /*match*/) { found(path); }
    // The walk entered a folder.
    virtual void searching(const platform::Path& /*folder*/) {}
    // A message for the user. After a message the walk goes on unless run() then ends with
    // Failed.
    virtual void message(const QString& text) = 0;
};

enum class SearchEnd { Finished, Stopped, Failed };
Q_DECLARE_METATYPE(SearchEnd)

class SearchEngine {
public:
    // stop may be set from any thread; the walk then ends at its next entry. Everything found
    // before is passed on.
    static SearchEnd run(const SearchRequest& request, const std::atomic<bool>* stop,
                         SearchSink& sink);
};

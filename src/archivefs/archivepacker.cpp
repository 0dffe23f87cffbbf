/*
 * Packs files and folders into one archive, or into one per item. run() turns the request into
 * plans, settles the name conflicts of all plans, counts the totals and then writes plan after
 * plan. A 7z with a password is made by 7-Zip in a scratch folder, everything else by libarchive
 * in a pending file; both then go through publish(), which gives the archive its name and asks
 * again if that name was taken meanwhile. The steps share cancelled_, failures_ and progress_: a
 * packing step returns just true or false and leaves the reason there.
 */
#include "archivefs/archivepacker.h"

#include "archivefs/libarchivewrite.h"
#include "archivefs/sevenzip.h"

#include "archive/pendingfile.h"
#include "archive/ziperror.h"
#include "platform/systemerror.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"
#include "platform/uniquefd.h"
#include "platform/walker.h"

#include <QDateTime>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <stdio.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace archivefs {

namespace {

// Files are read in blocks large enough for the compressor to work without pause.
constexpr std::size_t ReadBlock = std::size_t(1) << 20;
// At least 15 ms lie between two progress reports that are not forced.
constexpr std::int64_t ReportEveryNs = 15'000'000;

struct FormatRow {
    PackFormat format;
    const char* extension;
    ArchiveFormat archive;
    ArchivePacker::Levels levels;
};

// A new format needs a row here and a place in formats(). No extension is the ending of another
// one, so withExtension() finds the same row in whatever order they stand; the first row is also
// what rowOf() falls back to.
const std::array<FormatRow, 5> Rows = {{
    {PackFormat::Zip, ".zip", {Container::Zip, Compression::None}, {0, 9, 6}},
    {PackFormat::SevenZip, ".7z", {Container::SevenZip, Compression::None}, {0, 9, 5}},
    {PackFormat::TarGz, ".tar.gz", {Container::Tar, Compression::Gzip}, {1, 9, 6}},
    {PackFormat::TarXz, ".tar.xz", {Container::Tar, Compression::Xz}, {0, 9, 6}},
    {PackFormat::TarZst, ".tar.zst", {Container::Tar, Compression::Zstd}, {1, 19, 3}},
}};

const FormatRow& rowOf(PackFormat format) {
    for (const FormatRow& row : Rows) {
        if (row.format == format) {
            return row;
        }
    }
    return Rows[0];
}

// The steady clock does not jump when the system time is set, so the report interval holds.
std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "/x" becomes "/x/" and "/" stays as it is. Comparing two folders through this ignores a missing
// slash at the end.
QString withSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

int threadCount() {
    // hardware_concurrency() may return 0 when the number is unknown; the compressor then gets one
    // thread.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// "name (2).tar.gz", "name (3).tar.gz", ... : the first that is free in the folder.
QString freeName(int folderFd, const QString& name, PackFormat format) {
    const QString extension = ArchivePacker::extension(format);
    const QString stem = name.endsWith(extension) && name.size() > extension.size()
                             ? name.chopped(extension.size())
                             : name;
    const QString tail = name.endsWith(extension) ? extension : QString();
    for (int number = 2;; ++number) {
        QString candidate = stem + QStringLiteral(" (%1)").arg(number) + tail;
        // Not following links makes a dangling link count as taken. The name found is not
        // reserved: publish() deals with one that appears afterwards.
        struct stat st {};
        if (::fstatat(folderFd, platform::fileNameToBytes(candidate).constData(), &st,
                      AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT) {
            return candidate;
        }
    }
}

// A hidden folder of its own in the target folder, for 7-Zip to write its archive in; removed
// with what is left in it. Its name holds the process's id: one whose process is gone was left
// by a kill and goes with the next 7z packed into that folder.
constexpr char ScratchPrefix[] = ".tandrel-7z-";
// The first is the name 7-Zip is given through ScratchFolder::archive(); an interrupted run may
// leave either.
constexpr const char* ScratchFiles[] = {"archive.7z", "archive.7z.tmp"};

void removeScratch(int parentFd, const char* name) {
    for (const char* file : ScratchFiles) {
        ::unlinkat(parentFd, (QByteArray(name) + '/' + file).constData(), 0);
    }
    // Anything else in it keeps it.
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

void removeLeftScratch(int parentFd) {
    // Opened anew because closedir() below closes the descriptor it was given, and parentFd has to
    // stay open. It also gives the reading a position of its own, starting at the first entry.
    const int fd = ::openat(parentFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = fd < 0 ? nullptr : ::fdopendir(fd);
    if (folder == nullptr) {
        // fdopendir() takes over the descriptor only when it succeeds.
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    // Collected first and removed after closedir(), so the folder does not change while it is
    // being read.
    std::vector<QByteArray> left;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(ScratchPrefix)) {
            continue;
        }
        bool number = false;
        // sizeof counts the terminating zero, hence the 1. From ".tandrel-7z-4711-AbCdEf" the rest
        // is "4711-AbCdEf", and the number is 4711.
        const QByteArray rest = name.mid(qsizetype(sizeof ScratchPrefix) - 1);
        const pid_t pid = pid_t(rest.left(rest.indexOf('-')).toInt(&number));
        // Signal 0 sends nothing and just tests for the process. ESRCH alone proves it gone; EPERM
        // means it runs under another user, and its folder stays. Zero and negative numbers would
        // address process groups, so they are ruled out first.
        if (number && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) {
            left.push_back(name);
        }
    }
    ::closedir(folder);
    for (const QByteArray& name : left) {
        removeScratch(parentFd, name.constData());
    }
}

// Owns one scratch folder from mkdtemp() to the destructor. It lies in the destination itself, so
// that the finished archive can be renamed into place within one file system.
class ScratchFolder {
public:
    ScratchFolder(const QString& parent, int parentFd) : parentFd_(parentFd) {
        removeLeftScratch(parentFd);
        QByteArray pattern = platform::fileNameToBytes(withSlash(parent)) + ScratchPrefix +
                             QByteArray::number(::getpid()) + "-XXXXXX";
        // mkdtemp() creates the folder and writes the characters it chose over the XXXXXX, so
        // pattern then holds the real path. If it fails both names stay empty, which is what
        // valid() and the destructor test.
        if (::mkdtemp(pattern.data()) != nullptr) {
            name_ = pattern.mid(pattern.lastIndexOf('/') + 1);
            path_ = pattern;
        }
    }
    ~ScratchFolder() {
        if (!path_.isEmpty()) {
            removeScratch(parentFd_, name_.constData());
        }
    }
    // A copy would remove the folder a second time, or while the other object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool valid() const { return !path_.isEmpty(); }
    QByteArray archive() const { return path_ + '/' + ScratchFiles[0]; }

private:
    int parentFd_;
    QByteArray name_;
    QByteArray path_;
};

} // namespace

ArchivePacker::ArchivePacker(PackRequest request, platform::OperationUi& ui)
    : request_(std::move(request)), ui_(ui) {
    progress_.kind = platform::OperationKind::Pack;
}

const std::vector<PackFormat>& ArchivePacker::formats() {
    static const std::vector<PackFormat> all = {PackFormat::Zip, PackFormat::SevenZip,
                                                PackFormat::TarGz, PackFormat::TarXz,
                                                PackFormat::TarZst};
    return all;
}

QString ArchivePacker::extension(PackFormat format) {
    return QLatin1String(rowOf(format).extension);
}

ArchiveFormat ArchivePacker::archiveFormat(PackFormat format) {
    return rowOf(format).archive;
}

ArchivePacker::Levels ArchivePacker::levels(PackFormat format) {
    return rowOf(format).levels;
}

bool ArchivePacker::takesPassword(PackFormat format) {
    switch (format) {
    case PackFormat::Zip:
        return true;
    case PackFormat::SevenZip:
        // libarchive is not used for an encrypted 7z, so the choice depends on the 7-Zip program
        // being found.
        return !SevenZip::program().isEmpty();
    default:
        return false;
    }
}

// Exchanges a known extension instead of adding to it: "a.zip" packed as TarGz becomes "a.tar.gz".
// One extension at most goes, so "a.tar.gz.7z" keeps its "a.tar.gz". A name that is nothing but an
// extension is kept as the stem.
QString ArchivePacker::withExtension(const QString& name, PackFormat format) {
    QString stem = name;
    for (const FormatRow& row : Rows) {
        const QLatin1String ext(row.extension);
        if (stem.size() > ext.size() && stem.endsWith(ext, Qt::CaseInsensitive)) {
            stem.chop(ext.size());
            break;
        }
    }
    return stem + extension(format);
}

QString ArchivePacker::proposedName(const QString& folder, const QStringList& names,
                                    PackFormat format) {
    QString stem;
    if (names.size() == 1) {
        stem = names.front();
        const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
        // "notes.txt" gives "notes". A dot in front is no extension, so ".profile" stays whole,
        // and so does a folder such as "v1.2".
        if (dot > 0 && !QFileInfo(withSlash(folder) + stem).isDir()) {
            stem.truncate(dot);
        }
    } else {
        // Several items take the name of the folder they are in: "/home/x//" gives "x". "/" leaves
        // nothing, and the fallback below applies.
        QString trimmed = folder;
        while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
            trimmed.chop(1);
        }
        stem = trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
    }
    if (stem.isEmpty()) {
        stem = QStringLiteral("archive");
    }
    return stem + extension(format);
}

// The name must be a single path component. A zero character would end the string early in the
// system calls.
bool ArchivePacker::validName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// Once true it stays true, even if the sources are no longer set, so all later steps agree that
// the job was cancelled.
bool ArchivePacker::stopping() {
    if (!cancelled_ &&
        ((stop_ != nullptr && stop_->load(std::memory_order_relaxed)) || ui_.cancelRequested())) {
        cancelled_ = true;
    }
    return cancelled_;
}

void ArchivePacker::fail(const QString& path, const QString& reason, int error) {
    failures_.push_back({path, reason, error});
}

// A report that comes too early is dropped without loss: the counters are kept in progress_ and go
// out with the next one.
void ArchivePacker::report(const QString& current, bool force) {
    const std::int64_t now = nowNs();
    if (!force && now - lastReportNs_ < ReportEveryNs) {
        return;
    }
    lastReportNs_ = now;
    progress_.currentName = current;
    ui_.progress(progress_);
}

// Go means that plan.name is free or may be replaced, as plan.replace says. It loops because
// KeepBoth changes the name, and the new one has to pass the same test. publish() calls it again
// when the name is lost later.
ArchivePacker::Answer ArchivePacker::resolveConflict(int destinationFd, Plan& plan) {
    for (;;) {
        const QByteArray name = platform::fileNameToBytes(plan.name);
        struct stat target {};
        // An error other than a missing file also lets the plan go on; publish() then reports it
        // when it tries the name.
        if (::fstatat(destinationFd, name.constData(), &target, AT_SYMLINK_NOFOLLOW) != 0) {
            return Answer::Go;
        }
        platform::Conflict conflict;
        conflict.kind = platform::OperationKind::Pack;
        // The first item stands for the whole plan in the question, so a plan needs at least one.
        // A size of -1 marks a folder.
        conflict.sourcePath = withSlash(request_.folder) + plan.items.front();
        conflict.targetPath = withSlash(request_.destination) + plan.name;
        struct stat source {};
        if (::lstat(platform::fileNameToBytes(conflict.sourcePath).constData(), &source) == 0) {
            conflict.sourceIsFolder = S_ISDIR(source.st_mode);
            conflict.sourceSize = conflict.sourceIsFolder ? -1 : std::int64_t(source.st_size);
            conflict.sourceModified = QDateTime::fromSecsSinceEpoch(source.st_mtim.tv_sec);
        }
        conflict.targetIsFolder = S_ISDIR(target.st_mode);
        conflict.targetSize = conflict.targetIsFolder ? -1 : std::int64_t(target.st_size);
        conflict.targetModified = QDateTime::fromSecsSinceEpoch(target.st_mtim.tv_sec);
        // The archive would take the place of one of the items it is made of.
        conflict.sameItem = withSlash(request_.folder) == withSlash(request_.destination) &&
                            plan.items.contains(plan.name);
        conflict.canReplace = !conflict.sameItem && !conflict.targetIsFolder;
        platform::ConflictAction action = allAction_;
        // An answer given for all is used for the later plans too, and for questions that
        // publish() raises, without asking again.
        if (!applyToAll_) {
            const platform::ConflictAnswer answer = ui_.askConflict(conflict);
            action = answer.action;
            if (answer.applyToAll) {
                applyToAll_ = true;
                allAction_ = answer.action;
            }
        }
        switch (action) {
        case platform::ConflictAction::Replace:
            // Reached when an answer for all meets a folder or one of the items being packed: that
            // plan is skipped, not overwritten.
            if (!conflict.canReplace) {
                return Answer::Skip;
            }
            plan.replace = true;
            return Answer::Go;
        case platform::ConflictAction::KeepBoth:
            plan.name = freeName(destinationFd, plan.name, request_.format);
            // The new name was free a moment ago, so whatever turns up there must not be
            // overwritten.
            plan.replace = false;
            continue;
        case platform::ConflictAction::Skip:
            return Answer::Skip;
        case platform::ConflictAction::Cancel:
            cancelled_ = true;
            return Answer::Cancel;
        }
        return Answer::Cancel;
    }
}

// Walks the items the way packWithLibarchive() does, so itemsTotal counts the same visits as
// itemsDone. Only files add bytes. Errors are not recorded here, as the packing walk meets them
// again. plan.bytes is kept for packWithSevenZip(), which has nothing but a percentage to go by.
void ArchivePacker::countTotals(int folderFd, std::vector<Plan>& plans) {
    platform::WalkOptions options;
    options.stop = stop_;
    platform::Walker walker(options);
    for (Plan& plan : plans) {
        for (const QString& name : plan.items) {
            const QByteArray bytes = platform::fileNameToBytes(name);
            walker.walk(folderFd, bytes.constData(), platform::Path::fromBytes(bytes),
                        [this, &plan](const platform::WalkItem& item) {
                            ++progress_.itemsTotal;
                            if (item.kind == platform::WalkItem::Kind::File) {
                                plan.bytes += std::uint64_t(item.st.st_size);
                            }
                            return platform::WalkAction::Continue;
                        });
        }
        progress_.bytesTotal += plan.bytes;
    }
}

// attempt gets the name and whether it may replace, and returns 0 or an errno value. EEXIST leads
// back to the conflict question; any other error is recorded as a failure. If the user then skips
// or cancels, false is returned without a failure.
template <typename Publish>
bool ArchivePacker::publish(int destinationFd, Plan& plan, Publish&& attempt) {
    for (;;) {
        // The name is converted in each round because resolveConflict() may have changed it.
        const int error = attempt(platform::fileNameToBytes(plan.name), plan.replace);
        if (error == 0) {
            return true;
        }
        if (error != EEXIST) {
            fail(withSlash(request_.destination) + plan.name, platform::systemErrorText(error),
                 error);
            return false;
        }
        // The name was taken while the archive was written.
        if (resolveConflict(destinationFd, plan) != Answer::Go) {
            return false;
        }
    }
}

bool ArchivePacker::packWithLibarchive(int folderFd, int destinationFd, Plan& plan) {
    const QString shown = withSlash(request_.destination) + plan.name;
    // Optional because the constructor throws: emplace() can stand in the try block while the file
    // lives on to the end of the function.
    std::optional<archive::PendingFile> file;
    try {
        file.emplace(destinationFd, 0666, platform::fileNameToBytes(shown));
    } catch (const archive::ZipError& e) {
        fail(shown, e.systemText().isEmpty() ? e.message() : e.systemText(), e.systemError());
        return false;
    }
    LibarchiveWrite writer;
    // The order matters: libarchive takes format, filter and encryption settings before the
    // archive is opened. Each step runs only if the one before succeeded, so writer.error()
    // belongs to the step that failed.
    bool ready = writer.setKind(archiveFormat(request_.format), request_.level, threadCount());
    if (ready && request_.password && request_.format == PackFormat::Zip) {
        ready = writer.setPassword(request_.password->toUtf8(),
                                   request_.zipAes ? LibarchiveWrite::ZipEncryption::Aes256
                                                   : LibarchiveWrite::ZipEncryption::Traditional);
    }
    if (!ready || !writer.open(file->fd())) {
        fail(shown, writer.error());
        return false;
    }
    std::vector<char> buffer(ReadBlock);
    bool broken = false; // the archive can take nothing more
    const QString sourceFolder = withSlash(request_.folder);
    platform::WalkOptions options;
    options.stop = stop_;
    platform::Walker walker(options);
    // Makes the walker's callback for one item of the plan. top is captured by value, so the
    // callback has its own copy; everything else is shared between the items.
    const auto visit = [&](const QByteArray& top) {
        return [&, top](const platform::WalkItem& item) {
            if (stopping() || broken) {
                return platform::WalkAction::Quit;
            }
            // The path in the archive starts with the item's name: "dir" with the relative path
            // "a/b" becomes "dir/a/b". The item itself has an empty relative path and gets no
            // slash.
            QByteArray path = top;
            const QByteArrayView relative = item.relativeBytes();
            if (!relative.isEmpty()) {
                path += '/';
                path.append(relative.data(), relative.size());
            }
            const QString shownItem = sourceFolder + platform::fileNameFromBytes(path);
            ++progress_.itemsDone;
            report(shownItem);
            // What cannot be read is recorded and left out; the rest is still packed and
            // published, and run() marks the result as aborted.
            if (item.error != 0) {
                fail(shownItem, platform::systemErrorText(item.error), item.error);
                return platform::WalkAction::Continue;
            }
            // For a file this is overwritten by fstat() on the opened descriptor, so the header
            // describes the very file whose data follows, even if the name was given to another
            // one since the walk.
            struct stat st = item.st;
            QByteArray target;
            platform::UniqueFd source;
            if (item.kind == platform::WalkItem::Kind::Link) {
                target.resize(PATH_MAX);
                const ssize_t n = ::readlinkat(item.folderFd, item.name.toByteArray().constData(),
                                               target.data(), std::size_t(target.size()));
                if (n < 0) {
                    fail(shownItem, platform::systemErrorText(errno), errno);
                    return platform::WalkAction::Continue;
                }
                // readlinkat() writes no terminating zero; n is the length of the target.
                target.truncate(n);
            } else if (item.kind == platform::WalkItem::Kind::File) {
                // The name may have changed hands since the walk: O_NOFOLLOW refuses a link, and
                // O_NONBLOCK keeps a FIFO from blocking the open until S_ISREG turns it away.
                source.reset(::openat(item.folderFd, item.name.toByteArray().constData(),
                                      O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
                if (!source.valid() || ::fstat(source.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
                    const int error = source.valid() ? EINVAL : errno;
                    fail(shownItem, platform::systemErrorText(error), error);
                    return platform::WalkAction::Continue;
                }
                ::posix_fadvise(source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
            }
            if (!writer.writeHeader(path, st, target)) {
                fail(shownItem, writer.error());
                // A refused header may concern just this entry, such as a name the format cannot
                // hold. Only a fatal error ends the archive.
                broken = writer.fatal();
                return platform::WalkAction::Continue;
            }
            // Folders, links and the like are complete with their header.
            if (!source.valid()) {
                return platform::WalkAction::Continue;
            }
            // What the header says is what is stored: a file that grows meanwhile is cut,
            // one that shrinks is filled up by the archive.
            std::uint64_t left = std::uint64_t(writer.announcedSize());
            // left bounds each read, so no more than the announced size is stored. With 1,500,000
            // bytes announced and full reads, the first asks for 1,048,576 and the second for the
            // remaining 451,424.
            while (left > 0) {
                if (stopping()) {
                    return platform::WalkAction::Quit;
                }
                const ssize_t n = ::read(source.get(), buffer.data(),
                                         std::size_t(std::min<std::uint64_t>(left, ReadBlock)));
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n < 0) {
                    fail(shownItem, platform::systemErrorText(errno), errno);
                    broken = true; // the entry's data would be short
                    return platform::WalkAction::Quit;
                }
                if (n == 0) {
                    break;
                }
                if (!writer.writeData(buffer.data(), std::size_t(n))) {
                    // Blamed on the archive and not on the item, as it is the writing that failed.
                    // The system error goes along so that run() can recognise a full disk.
                    fail(shown, writer.error(), writer.systemError());
                    broken = true;
                    return platform::WalkAction::Quit;
                }
                left -= std::uint64_t(n);
                progress_.bytesDone += std::uint64_t(n);
                report(shownItem);
            }
            return platform::WalkAction::Continue;
        };
    };
    for (const QString& name : plan.items) {
        const QByteArray top = platform::fileNameToBytes(name);
        walker.walk(folderFd, top.constData(), platform::Path::fromBytes(top), visit(top));
        // Leaves before publish(), so an incomplete archive does not get the target name.
        if (stopping() || broken) {
            return false;
        }
    }
    // Writes what is still buffered and the end of the archive, so a full disk may show up only
    // here. It has to succeed before the file is published.
    if (!writer.close()) {
        fail(shown, writer.error(), writer.systemError());
        return false;
    }
    return publish(destinationFd, plan, [&](const QByteArray& name, bool replace) {
        return file->publish(name, replace);
    });
}

bool ArchivePacker::packWithSevenZip(int destinationFd, Plan& plan) {
    const platform::Texts texts(ui_.english());
    const QString shown = withSlash(request_.destination) + plan.name;
    // Lives until the function returns, so the archive is still there while publish() moves it;
    // the destructor then clears the folder away.
    const ScratchFolder scratch(request_.destination, destinationFd);
    if (!scratch.valid()) {
        fail(shown, platform::systemErrorText(errno), errno);
        return false;
    }
    // 7-Zip stops on the job's stop flag only: the Cancel button sets it from here.
    std::atomic<bool> halt{false};
    std::atomic<bool> done{false};
    // Calls stopping() every 30 ms. It sets cancelled_ from this second thread, so the code
    // between here and watch.join() must not touch that field or call stopping() itself.
    std::thread watch([&] {
        while (!done.load()) {
            if (stopping()) {
                halt = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    const std::uint64_t base = progress_.bytesDone;
    std::atomic<int> percent{0};
    const SevenZip::Result result = SevenZip::pack(
        platform::fileNameFromBytes(scratch.archive()), request_.folder, plan.items,
        request_.level < 0 ? levels(request_.format).standard : request_.level, request_.password,
        [&](int p) { percent = p; }, &halt);
    // Ends the watching thread also when nobody cancelled; without it join() would wait for ever.
    done = true;
    watch.join();
    // The callback just stores the last percentage; the bytes follow once 7-Zip has ended. With a
    // base of 1,000, a plan of 400 bytes and 50 percent this gives 1,200. The clamp keeps an odd
    // percentage from leaving the plan's share.
    progress_.bytesDone =
        base + plan.bytes * std::uint64_t(std::clamp(percent.load(), 0, 100)) / 100;
    report(shown, true);
    // stopping() is asked as well, so a cancel that comes after 7-Zip has finished still keeps the
    // archive from being published.
    if (result.status == SevenZip::Status::Cancelled || stopping()) {
        cancelled_ = true;
        return false;
    }
    if (result.status != SevenZip::Status::Ok) {
        fail(shown,
             result.error.isEmpty() ? texts.text("7-Zip could not be started.") : result.error);
        return false;
    }
    return publish(destinationFd, plan, [&](const QByteArray& name, bool replace) {
        // RENAME_NOREPLACE fails with EEXIST if the name is taken, which publish() turns into a
        // question. With 0 the old file is replaced in one step.
        const int moved = ::renameat2(AT_FDCWD, scratch.archive().constData(), destinationFd,
                                      name.constData(), replace ? 0 : RENAME_NOREPLACE);
        return moved == 0 ? 0 : errno;
    });
}

platform::OperationResult ArchivePacker::run(const std::atomic<bool>* stop) {
    stop_ = stop;
    const platform::Texts texts(ui_.english());
    ui_.started(platform::OperationKind::Pack);
    platform::OperationResult result;
    // Both folders stay open for the whole run. The calls that work relative to these descriptors
    // keep meeting the same folders, even if one is renamed meanwhile.
    const platform::UniqueFd destination(
        ::open(platform::fileNameToBytes(request_.destination).constData(),
               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const platform::UniqueFd folder(::open(platform::fileNameToBytes(request_.folder).constData(),
                                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!destination.valid() || !folder.valid()) {
        const int error = errno;
        fail(destination.valid() ? request_.folder : request_.destination,
             platform::systemErrorText(error), error);
        result.destinationMissing = !destination.valid();
    }
    std::vector<Plan> plans;
    if (request_.onePerItem) {
        for (const QString& name : request_.names) {
            plans.push_back({withExtension(name, request_.format), {name}, false});
            // A file loses its own extension, so "a.txt" becomes "a.zip"; a folder "v1.2" keeps
            // its dot and becomes "v1.2.zip".
            if (!QFileInfo(withSlash(request_.folder) + name).isDir()) {
                plans.back().name = proposedName(request_.folder, {name}, request_.format);
            }
        }
    } else {
        plans.push_back({request_.archiveName, request_.names, false});
    }
    // Checked for all plans before anything is written: one bad name leaves failures_ filled, and
    // the block below is skipped as a whole.
    for (Plan& plan : plans) {
        if (!validName(plan.name)) {
            fail(withSlash(request_.destination) + plan.name, texts.text("Not a valid name."));
        }
    }
    // A 7z without a password is written by libarchive like the other formats.
    const bool sevenZip = request_.format == PackFormat::SevenZip && request_.password;
    if (failures_.empty()) {
        std::vector<Plan> chosen;
        for (Plan& plan : plans) {
            const Answer answer = resolveConflict(destination.get(), plan);
            if (answer == Answer::Cancel) {
                // When the user cancels, resolveConflict() has set cancelled_, so the plans chosen
                // before are not written either: the loop below stops at its first test.
                break;
            }
            if (answer == Answer::Go) {
                chosen.push_back(plan);
            } else {
                // A skipped plan does not end the run, but the result no longer counts as
                // complete.
                result.aborted = true;
            }
        }
        plans = std::move(chosen);
        if (!cancelled_) {
            countTotals(folder.get(), plans);
        }
        for (Plan& plan : plans) {
            if (stopping()) {
                break;
            }
            const bool made = sevenZip ? packWithSevenZip(destination.get(), plan)
                                       : packWithLibarchive(folder.get(), destination.get(), plan);
            // After other failures the next plan still gets its turn. A full disk would stop that
            // one too, so the run ends; the last failure is the one that tells.
            if (!made && !cancelled_ && !failures_.empty() && failures_.back().error == ENOSPC) {
                break;
            }
        }
    }
    // Takes in a stop that came during the last plan or after a failure, before cancelled_ goes
    // into the result.
    stopping();
    result.cancelled = cancelled_;
    result.aborted = result.aborted || cancelled_ || !failures_.empty();
    result.failures = failures_;
    if (!failures_.empty()) {
        ui_.showFailures(failures_);
    }
    // Pairs with started() and is reached on every way through, also when a folder could not be
    // opened.
    ui_.finished();
    return result;
}

} // namespace archivefs

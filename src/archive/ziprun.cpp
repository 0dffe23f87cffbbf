#include "archive/ziprun.h"
#include "platform/textdecoding.h"

#include "archive/encryptedzipfile.h"
#include "archive/filestream.h"
#include "archive/ziperror.h"
#include "archive/zipheader.h"
#include "platform/job.h"
#include "platform/path.h"
#include "platform/systemerror.h"
#include "platform/texts.h"
#include "platform/walker.h"

#include <QFileInfo>

namespace archive {

namespace {

constexpr int namesShown = 20;

QString withSystemText(const QString& message, int error) {
    return error != 0 ? message + QStringLiteral(": ") + platform::systemErrorText(error) : message;
}

} // namespace

ZipRun::ZipRun(ZipList list, QString password, platform::RunView& view, platform::StopToken stop)
    : list_(std::move(list)), password_(std::move(password)), view_(view), stop_(std::move(stop)) {}

std::unique_ptr<platform::Job> ZipRun::job(bool unpacking, std::function<ZipList()> list,
                                           QString password,
                                           std::shared_ptr<platform::RunView> view,
                                           QStringList sources, QString folder) {
    auto work = [unpacking, list = std::move(list), password = std::move(password),
                 view = std::move(view)](const platform::StopToken& stop) {
        ZipRun run(list(), password, *view, stop);
        return unpacking ? run.unzip() : run.zip();
    };
    return std::make_unique<platform::Job>(unpacking ? platform::JobKind::Unzip
                                                     : platform::JobKind::Zip,
                                           std::move(sources), std::move(folder), std::move(work));
}

QString ZipRun::failureText(const std::vector<platform::OperationFailure>& failures) {
    QString text = platform::Texts::current().text("Not everything was done:");
    QString archive;
    int shown = 0;
    int more = 0;
    const auto endGroup = [&] {
        if (more > 0) {
            text += platform::Texts::current().text("\r... and %1 more").arg(more);
        }
        shown = 0;
        more = 0;
    };
    for (const platform::OperationFailure& f : failures) {
        if (f.path != archive) {
            endGroup();
            archive = f.path;
            text += QStringLiteral("\r\r") + archive + QLatin1Char(':');
        }
        if (shown < namesShown) {
            text += QLatin1Char('\r') + withSystemText(f.reason, f.error);
            ++shown;
        } else {
            ++more;
        }
    }
    endGroup();
    return text;
}

void ZipRun::setGauge(int percent) {
    gauge_ = percent;
    view_.setGauge(percent, 100);
}

void ZipRun::fail(const QString& archive, const QString& reason, int error) {
    failures_.push_back({archive, reason, error});
}

void ZipRun::fail(const QString& archive, const ZipError& error) {
    fail(archive, error.message(), error.systemError());
}

bool ZipRun::progress(const QString& name, const ZipHeader& header, std::uint64_t position) {
    if (stop_.stopRequested()) {
        view_.setBar(0, 100);
        entryName_.clear();
        setGauge(0);
        return false;
    }
    if (name != entryName_) {
        entryName_ = name;
        view_.showName(name);
        view_.setBar(0, 100);
    }
    const std::uint64_t size = header.uncompressedSize;
    if (size > 0) {
        view_.setBar(static_cast<int>(std::min<std::uint64_t>(position, size) * 100 / size), 100);
    }
    if (total_ > 0) {
        setGauge(static_cast<int>(std::min<std::uint64_t>(completed_ + position, total_) * 100 /
                                  total_));
    }
    if (position >= size) {
        completed_ += size;
    }
    return true;
}

void ZipRun::prepare(ZipFile& zip) {
    zip.setProgressHandler(
        [this](const QString& name, const ZipHeader& header, std::uint64_t position) {
            return progress(name, header, position);
        });
}

platform::ConflictAnswer ZipRun::conflict(const platform::Conflict& c) {
    // "For all" never replaces what Replace is not offered for: such a case is asked.
    if (forAll_ && (forAll_->action != platform::ConflictAction::Replace || c.canReplace)) {
        if (forAll_->action == platform::ConflictAction::Skip) {
            skipped_ = true;
        }
        return *forAll_;
    }
    platform::ConflictAnswer answer = view_.askConflict(c);
    if (answer.action == platform::ConflictAction::Replace && !c.canReplace) {
        answer.action = platform::ConflictAction::Skip;
    }
    if (answer.action == platform::ConflictAction::Cancel) {
        stop_.requestStop();
    }
    if (answer.applyToAll) {
        forAll_ = answer;
    }
    if (answer.action == platform::ConflictAction::Skip) {
        skipped_ = true;
    }
    return answer;
}

platform::OperationResult ZipRun::finish() {
    if (gauge_ < 100 && !stop_.stopRequested()) {
        setGauge(100);
    }
    platform::OperationResult result;
    result.cancelled = stop_.stopRequested();
    result.failures = std::move(failures_);
    result.aborted = result.cancelled || skipped_ || !result.failures.empty();
    failures_.clear();
    return result;
}

platform::OperationResult ZipRun::zip() {
    setGauge(0);
    completed_ = 0;
    total_ = list_.total;
    entryName_.clear();
    QList<int> existing;
    for (int i = 0; i < list_.paths.size(); ++i) {
        if (stop_.stopRequested()) {
            view_.setBar(0, 100);
            setGauge(0);
            break;
        }
        view_.selectEntry(i);
        if (ZipList::selected(list_.paths[i])) {
            existing.append(i);
        }
    }
    for (const int i : existing) {
        if (stop_.stopRequested()) {
            break;
        }
        view_.selectEntry(i);
        const QString& path = list_.paths[i];
        try {
            const std::optional<ZipList::Selected> item = ZipList::selected(path);
            if (item && item->isFolder) {
                packFolder(path);
            } else {
                packFile(path);
            }
        } catch (const ZipAbort&) {
            break;
        } catch (const ZipError& e) {
            // A packing error ends the run: the next archives would most likely fail alike
            // (a full disk, a read-only folder).
            fail(path + QStringLiteral(".zip"), e);
            break;
        }
    }
    return finish();
}

void ZipRun::packFile(const QString& path) {
    TEncryptedZipFile zip(password_);
    prepare(zip);
    const platform::Path file = platform::Path::fromString(path);
    zip.open(path + QStringLiteral(".zip"), ZipFile::OpenMode::Write);
    zip.add(file.bytes(), file.name());
    zip.close();
}

// Everything below the folder, in byte order of the names. Links are never followed (a link
// to ".." or to /etc would pack what lies outside); they, special files and whatever cannot
// be read are left out and listed when the run ends.
void ZipRun::packFolder(const QString& path) {
    TEncryptedZipFile zip(password_);
    prepare(zip);
    const platform::Path folder = platform::Path::fromString(path);
    const QString archive = folder.toString() + QStringLiteral(".zip");
    zip.open(archive, ZipFile::OpenMode::Write);
    const auto written = zip.writtenFile();
    const auto leaveOut = [&](const platform::WalkItem& item, const QString& reason,
                              int error = 0) {
        fail(archive,
             platform::fileNameFromBytes(item.relativeBytes().toByteArray()) +
                 QStringLiteral(": ") + reason,
             error);
    };
    platform::WalkOptions options;
    options.sorted = true;
    platform::Walker(options).walk(folder, [&](const platform::WalkItem& item) {
        using Kind = platform::WalkItem::Kind;
        if (item.depth == 0) {
            if (item.error != 0) {
                throw ZipError(platform::Texts::current()
                                   .text("Cannot read the folder \"%1\"")
                                   .arg(item.path.toString()),
                               item.error);
            }
            return platform::WalkAction::Continue;
        }
        if (item.error != 0) {
            leaveOut(item, platform::systemErrorText(item.error));
        } else if (written && item.st.st_dev == written->first &&
                   item.st.st_ino == written->second) {
            leaveOut(item, platform::Texts::current().text("the archive being written"));
        } else if (item.kind == Kind::Folder) {
            zip.addFolder(item.relativeBytes().toByteArray(), item.st.st_mtime, item.st.st_mode);
        } else if (item.kind == Kind::Link) {
            leaveOut(item, platform::Texts::current().text("a symbolic link, not followed"));
        } else if (item.kind != Kind::File) {
            leaveOut(item, platform::Texts::current().text("not a regular file"));
        } else {
            std::optional<FileStream> file;
            try {
                file.emplace(item.folderFd, item.name.toByteArray().constData(), item.path.bytes());
            } catch (const ZipError& e) {
                leaveOut(item, e.systemText().isEmpty() ? e.message() : e.systemText());
                return platform::WalkAction::Continue;
            }
            zip.add(*file, item.relativeBytes().toByteArray());
        }
        return platform::WalkAction::Continue;
    });
    zip.close();
}

platform::OperationResult ZipRun::unzip() {
    completed_ = 0;
    total_ = 0;
    entryName_.clear();
    setGauge(0);
    view_.setBar(0, 100);
    for (const QString& path : list_.paths) {
        try {
            TEncryptedZipFile zip{QString()};
            zip.open(path, ZipFile::OpenMode::Read);
            for (int i = 0; i < zip.count(); ++i) {
                total_ += zip.header(i).uncompressedSize;
            }
        } catch (const ZipError&) {
            // reported below
        }
    }
    for (int i = 0; i < list_.paths.size(); ++i) {
        if (stop_.stopRequested()) {
            view_.setBar(0, 100);
            setGauge(0);
            break;
        }
        view_.selectEntry(i);
        const QString& path = list_.paths[i];
        try {
            unpack(path);
        } catch (const ZipAbort&) {
            break;
        } catch (const ZipError& e) {
            fail(path, e);
        }
    }
    return finish();
}

void ZipRun::unpack(const QString& path) {
    TEncryptedZipFile zip(password_);
    prepare(zip);
    zip.setWarningHandler([this](const QString& text) {
        view_.ask(text, platform::MessageIcon::Warning, platform::Ok);
    });
    zip.setRefusedHandler([this, &path](const QString& name) {
        fail(path, name + platform::Texts::current().text(
                              ": not extracted, it would be written outside the "
                              "target folder (absolute name, \"..\" part or link)"));
    });
    zip.setConflictHandler([this](const platform::Conflict& c) { return conflict(c); });
    zip.open(path, ZipFile::OpenMode::Read);
    const QFileInfo info(path);
    QString target = info.absolutePath();
    if (zip.count() != 1) {
        const QString base = info.completeBaseName();
        target += QLatin1Char('/') + (base.isEmpty() ? info.fileName() : base);
    }
    for (platform::OperationFailure& f : zip.extractAll(target)) {
        // The messages name the entry or the file they are about.
        fail(path, f.reason, f.error);
    }
}

} // namespace archive

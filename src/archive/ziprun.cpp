#include "archive/ziprun.h"
#include "platform/textdecoding.h"

#include "archive/encryptedzipfile.h"
#include "archive/filestream.h"
#include "archive/ziperror.h"
#include "archive/zipheader.h"
#include "platform/path.h"
#include "platform/systemerror.h"
#include "platform/walker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace archive {

namespace {

constexpr int namesShown = 20;

QStringList shortened(const QStringList& lines) {
    QStringList shown = lines.mid(0, namesShown);
    if (lines.size() > namesShown) {
        shown.append(QStringLiteral("... and %1 more").arg(lines.size() - namesShown));
    }
    return shown;
}

QString refusedText(const QString& folder, const QStringList& names) {
    return QStringLiteral("These entries were not extracted, because they would be written outside "
                          "\"%1\" (absolute names, \"..\" parts or links):\r%2")
        .arg(folder, shortened(names).join(QLatin1Char('\r')));
}

QString leftOutText(const QString& archive, const QStringList& lines) {
    return QStringLiteral("These items were left out of \"%1\":\r%2")
        .arg(archive, shortened(lines).join(QLatin1Char('\r')));
}

} // namespace

ZipRun::ZipRun(ZipList list, QString password, ZipRunView& view)
    : list_(std::move(list)), password_(std::move(password)), view_(view) {}

void ZipRun::setGauge(int percent) {
    gauge_ = percent;
    view_.setGauge(percent);
}

void ZipRun::reportError(const ZipError& error) {
    const QString system = error.systemText();
    view_.warning(system.isEmpty() ? error.message()
                                   : error.message() + QLatin1Char('\r') + system);
}

bool ZipRun::progress(const QString& name, const ZipHeader& header, std::uint64_t position) {
    view_.pumpEvents();
    if (abort_) {
        view_.setBar(0);
        entryName_.clear();
        setGauge(0);
        return false;
    }
    view_.showName(name);
    if (name != entryName_) {
        entryName_ = name;
        view_.setBar(0);
    }
    const std::uint64_t size = header.uncompressedSize;
    if (size > 0) {
        view_.setBar(static_cast<int>(std::min<std::uint64_t>(position, size) * 100 / size));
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

void ZipRun::zip() {
    setGauge(0);
    completed_ = 0;
    total_ = list_.total;
    abort_ = false;
    entryName_.clear();
    QList<int> existing;
    for (int i = 0; i < list_.paths.size(); ++i) {
        view_.pumpEvents();
        if (abort_) {
            view_.setBar(0);
            setGauge(0);
            break;
        }
        view_.selectEntry(i);
        if (ZipList::selected(list_.paths[i])) {
            existing.append(i);
        }
    }
    for (const int i : existing) {
        if (abort_) {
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
            reportError(e);
            break;
        }
    }
    if (gauge_ < 100) {
        setGauge(100);
    }
    view_.finished();
}

void ZipRun::packFile(const QString& path) {
    TEncryptedZipFile zip(password_);
    prepare(zip);
    zip.open(path + QStringLiteral(".zip"), ZipFile::OpenMode::Write);
    zip.add(platform::fileNameToBytes(path), platform::fileNameToBytes(QFileInfo(path).fileName()));
    zip.close();
}

// Everything below the folder, in byte order of the names. Links are never followed (a link
// to ".." or to /etc would pack what lies outside); they, special files and whatever cannot
// be read are left out and listed once the archive is done.
void ZipRun::packFolder(const QString& path) {
    TEncryptedZipFile zip{QString()};
    prepare(zip);
    const platform::Path folder = platform::Path::fromString(path);
    const QString archive = folder.toString() + QStringLiteral(".zip");
    zip.open(archive, ZipFile::OpenMode::Write);
    QStringList leftOut;
    const auto leaveOut = [&](const platform::WalkItem& item, const QString& reason) {
        leftOut.append(platform::fileNameFromBytes(item.relativeBytes().toByteArray()) +
                       QStringLiteral(": ") + reason);
    };
    platform::WalkOptions options;
    options.sorted = true;
    platform::Walker(options).walk(folder, [&](const platform::WalkItem& item) {
        using Kind = platform::WalkItem::Kind;
        if (item.depth == 0) {
            if (item.error != 0) {
                throw ZipError(
                    QStringLiteral("Cannot read the folder \"%1\"").arg(item.path.toString()),
                    item.error);
            }
            return platform::WalkAction::Continue;
        }
        if (item.error != 0) {
            leaveOut(item, platform::systemErrorText(item.error));
        } else if (item.kind == Kind::Folder) {
            zip.addFolder(item.relativeBytes().toByteArray(), item.st.st_mtime, item.st.st_mode);
        } else if (item.kind == Kind::Link) {
            leaveOut(item, QStringLiteral("a symbolic link, not followed"));
        } else if (item.kind != Kind::File) {
            leaveOut(item, QStringLiteral("not a regular file"));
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
    if (!leftOut.isEmpty()) {
        view_.warning(leftOutText(archive, leftOut));
    }
}

void ZipRun::unzip() {
    completed_ = 0;
    total_ = 0;
    abort_ = false;
    entryName_.clear();
    setGauge(0);
    view_.setBar(0);
    for (const QString& path : list_.paths) {
        try {
            TEncryptedZipFile zip{QString()};
            zip.open(path, ZipFile::OpenMode::Read);
            for (int i = 0; i < zip.count(); ++i) {
                total_ += zip.header(i).uncompressedSize;
            }
        } catch (const ZipError&) {
            // not a zip archive: skipped below
        }
    }
    for (int i = 0; i < list_.paths.size(); ++i) {
        view_.pumpEvents();
        if (abort_) {
            view_.setBar(0);
            setGauge(0);
            break;
        }
        view_.selectEntry(i);
        const QString& path = list_.paths[i];
        if (!ZipFile::isValid(path)) {
            continue;
        }
        try {
            unpack(path);
        } catch (const ZipAbort&) {
            break;
        } catch (const ZipError& e) {
            reportError(e);
        }
    }
    if (gauge_ < 100) {
        setGauge(100);
    }
    view_.finished();
}

void ZipRun::unpack(const QString& path) {
    TEncryptedZipFile zip(password_);
    prepare(zip);
    zip.setWarningHandler([this](const QString& text) { view_.warning(text); });
    QStringList refused;
    zip.setRefusedHandler([&refused](const QString& name) { refused.append(name); });
    zip.open(path, ZipFile::OpenMode::Read);
    const QFileInfo info(path);
    QString target = info.absolutePath();
    if (zip.count() != 1) {
        const QString base = info.completeBaseName();
        target += QLatin1Char('/') + (base.isEmpty() ? info.fileName() : base);
    }
    try {
        zip.extractAll(target);
    } catch (...) {
        if (!refused.isEmpty()) {
            view_.warning(refusedText(target, refused));
        }
        throw;
    }
    if (!refused.isEmpty()) {
        view_.warning(refusedText(target, refused));
    }
}

} // namespace archive

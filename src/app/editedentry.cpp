#include "app/editedentry.h"

#include "archivefs/privatefolder.h"
#include "platform/directorymonitor.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace {

// An editor writes a file in several steps (a new file renamed over the old one, or a write
// and then its time): the save is over when nothing changed for this long.
constexpr int QuietMs = 300;

} // namespace

EditedEntry::EditedEntry(std::shared_ptr<archivefs::PrivateCopy> copy, const QString& path,
                         QObject* parent)
    : QObject(parent), copy_(std::move(copy)), path_(path), last_(stamp(path)),
      monitor_(new platform::TDirectoryMonitor(this)) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(QuietMs);
    connect(&quiet_, &QTimer::timeout, this, &EditedEntry::settle);
    monitor_->setDirectory(QFileInfo(path).path());
    monitor_->setSubdirectories(false);
    monitor_->OnChange = [this](platform::TDirectoryMonitor&, platform::TDirectoryMonitorAction,
                                const QString&) { quiet_.start(); };
    monitor_->Start();
    startup_.setInterval(20);
    connect(&startup_, &QTimer::timeout, this, [this] {
        if (monitor_->Watching()) {
            startup_.stop();
            settle();
        }
    });
    startup_.start();
}

EditedEntry::~EditedEntry() {
    monitor_->Stop();
}

std::optional<EditedEntry::Stamp> EditedEntry::stamp(const QString& path) {
    // The private folder is on a local drive of this user: no mount to wait for.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    return Stamp{st.st_size, std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

void EditedEntry::settle() {
    const std::optional<Stamp> now = stamp(path_);
    if (!now || now == last_) {
        return;
    }
    last_ = now;
    Q_EMIT changed();
}

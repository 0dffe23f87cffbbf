#pragma once
// A private copy of an archive entry open in an editor: watched while the program runs, and
// each time the editor saves it (the file's size or time changed and then stood still for a
// moment) changed() is emitted, once per save.
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace archivefs {
class PrivateCopy;
} // namespace archivefs

namespace platform {
class TDirectoryMonitor;
} // namespace platform

class EditedEntry : public QObject {
    Q_OBJECT
public:
    // The copy at path, inside copy's private folder.
    EditedEntry(std::shared_ptr<archivefs::PrivateCopy> copy, const QString& path,
                QObject* parent = nullptr);
    ~EditedEntry() override;

    const QString& path() const { return path_; }

Q_SIGNALS:
    void changed();

private:
    // The file's size and modification time in nanoseconds; none when it cannot be read.
    using Stamp = std::pair<std::int64_t, std::int64_t>;
    static std::optional<Stamp> stamp(const QString& path);
    void settle();

    std::shared_ptr<archivefs::PrivateCopy> copy_;
    QString path_;
    std::optional<Stamp> last_;
    platform::TDirectoryMonitor* monitor_ = nullptr;
    QTimer quiet_;
    // Polls until the monitor watches, then looks once: a save before that is not missed.
    QTimer startup_;
};

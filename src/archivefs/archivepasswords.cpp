/*
 * Keeps one process-wide map from archive name to password behind a mutex that find, remember,
 * forget and clear hold while they touch it, so threads can share it.
 */
#include "archivefs/archivepasswords.h"

#include <QHash>
#include <mutex>

namespace archivefs {

namespace {

struct Store {
    std::mutex mutex;
    QHash<QString, QString> passwords;
};

// The static is built on the first call, which the language makes thread-safe, so it needs no
// set-up before use.
Store& store() {
    static Store s;
    return s;
}

} // namespace

std::optional<QString> ArchivePasswords::find(const QString& archive) {
    Store& s = store();
    const std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.passwords.constFind(archive);
    if (it == s.passwords.constEnd()) {
        return std::nullopt;
    }
    // The copy is made while the lock is held.
    return *it;
}

void ArchivePasswords::remember(const QString& archive, const QString& password) {
    Store& s = store();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.passwords.insert(archive, password);
}

void ArchivePasswords::forget(const QString& archive) {
    Store& s = store();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.passwords.remove(archive);
}

void ArchivePasswords::clear() {
    Store& s = store();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.passwords.clear();
}

} // namespace archivefs

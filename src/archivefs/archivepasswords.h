#pragma once
// The passwords of the archives opened in this run, by the path panels name each archive with.
// Kept only in this process's memory: never written to the configuration, a log or a file.
#include <QString>
#include <functional>
#include <optional>

namespace archivefs {

class ArchivePasswords {
public:
    static std::optional<QString> find(const QString& archive);
    static void remember(const QString& archive, const QString& password);
    static void forget(const QString& archive);
    // Every password, for tests.
    static void clear();
};

// How a run asks for a password: the archive's shown path and whether a password given for it
// did not fit. Nothing: the user declined.
using PasswordPrompt =
    std::function<std::optional<QString>(const QString& archive, bool wrongBefore)>;

} // namespace archivefs

#pragma once
#include "platform/launcher.h"

#include <QStringList>
#include <cerrno>
#include <optional>

namespace platform {

// Test double: records what it was asked to open or start.
class FakeLauncher : public Launcher {
public:
    QStringList opened;
    QStringList started; // program, then arguments joined by " ", then "@" folder
    int result = 0;

    int open(const QString& path, QString*) override {
        opened << path;
        return result;
    }
    QStringList openedWithApplication; // never started, even when executable
    int openWithApplication(const QString& path, QString*) override {
        openedWithApplication << path;
        return result;
    }
    int start(const QString& program, const QStringList& arguments,
              const QString& folder) override {
        started << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                       QLatin1Char('@') + folder;
        return result;
    }
    QStringList elevated; // like started
    int startElevated(const QString& program, const QStringList& arguments,
                      const QString& folder) override {
        elevated << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                        QLatin1Char('@') + folder;
        return result;
    }
    // The stand-in for pkexec that elevatedCommand puts first; the elevated program and its
    // arguments follow it.
    QString pkexec = QStringLiteral("true");
    int elevatedCommand(const QString& program, const QStringList& arguments, const QString& folder,
                        QStringList* argv) override {
        elevated << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                        QLatin1Char('@') + folder;
        if (result == 0) {
            *argv = QStringList{pkexec, program} + arguments;
        }
        return result;
    }
    QStringList commands; // argv joined by " ", then "@" folder; only those that started
    // When set, the only programs startCommand finds; the others give ENOENT.
    std::optional<QStringList> installed;
    int startCommand(const QStringList& argv, const QString& folder) override {
        if (argv.isEmpty()) {
            return EINVAL;
        }
        if (installed && !installed->contains(argv.first())) {
            return ENOENT;
        }
        if (result == 0) {
            commands << argv.join(QLatin1Char(' ')) + QLatin1Char('@') + folder;
        }
        return result;
    }
    QStringList openedAs; // MIME type, " ", path
    int openAs(const QString& path, const QString& mimeType, QString* errorText) override {
        openedAs << mimeType + QLatin1Char(' ') + path;
        if (result != 0 && errorText) {
            *errorText = QStringLiteral("no editor");
        }
        return result;
    }
};

} // namespace platform

#pragma once
#include "platform/launcher.h"

#include <QStringList>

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
};

} // namespace platform

#include "platform/iconthemevariant.h"

#include <QFileInfo>

namespace platform {

namespace {

const QLatin1String darkSuffixes[] = {QLatin1String("-dark"), QLatin1String("-Dark"),
                                      QLatin1String("_dark")};

bool installed(const QString& theme, const QStringList& searchPaths) {
    for (const QString& folder : searchPaths) {
        if (QFileInfo(folder + QLatin1Char('/') + theme + QStringLiteral("/index.theme"))
                .isFile()) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IconThemeVariant::isDarkVariant(const QString& theme) {
    for (const QLatin1String suffix : darkSuffixes) {
        if (theme.endsWith(suffix) && theme.size() > suffix.size()) {
            return true;
        }
    }
    return false;
}

QString IconThemeVariant::forBackground(const QString& theme, bool dark,
                                        const QStringList& searchPaths) {
    if (theme.isEmpty()) {
        return theme;
    }
    if (isDarkVariant(theme)) {
        if (dark) {
            return theme;
        }
        for (const QLatin1String suffix : darkSuffixes) {
            if (theme.endsWith(suffix)) {
                QString light = theme.chopped(suffix.size());
                if (installed(light, searchPaths)) {
                    return light;
                }
            }
        }
        const QString neutral = QStringLiteral("Adwaita");
        return installed(neutral, searchPaths) ? neutral : theme;
    }
    if (dark) {
        for (const QLatin1String suffix : darkSuffixes) {
            if (installed(theme + suffix, searchPaths)) {
                return theme + suffix;
            }
        }
    }
    return theme;
}

} // namespace platform

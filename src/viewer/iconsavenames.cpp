#include "viewer/iconsavenames.h"

namespace viewer {

QString IconSaveNames::prefix(const QString& chosen) {
    for (const QLatin1String extension : {QLatin1String(".ico"), QLatin1String(".bmp")}) {
        if (chosen.endsWith(extension, Qt::CaseInsensitive) && chosen.size() > extension.size() &&
            chosen[chosen.size() - extension.size() - 1] != QLatin1Char('/')) {
            return chosen.left(chosen.size() - extension.size());
        }
    }
    return chosen;
}

QString IconSaveNames::icon(const QString& prefix, int index) {
    return prefix + QLatin1Char('-') + QString::number(index) + QStringLiteral(".ico");
}

QString IconSaveNames::numberedBitmap(const QString& prefix, int index) {
    return prefix + QString::number(index) + QStringLiteral(".bmp");
}

QString IconSaveNames::bitmap(const QString& prefix) {
    return prefix + QStringLiteral(".bmp");
}

} // namespace viewer

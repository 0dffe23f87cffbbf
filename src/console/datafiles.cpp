#include "console/datafiles.h"

#include "settings/configfile.h"
#include "settings/languagetable.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace console {

QStringList DataFiles::searchFolders(const QString& programFolder) {
    return QStringList{ConfigFile::configFolderPath()} +
           LanguageTable::searchFolders(programFolder);
}

QString DataFiles::find(const QString& name, const QString& programFolder) {
    for (const QString& folder : searchFolders(programFolder)) {
        QString path = folder + QLatin1Char('/') + name;
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return {};
}

QString DataFiles::find(const QString& name) {
    return find(name, QCoreApplication::applicationDirPath());
}

} // namespace console

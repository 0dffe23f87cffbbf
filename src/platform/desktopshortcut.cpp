#include "platform/desktopshortcut.h"

#include "platform/fileclipboard.h"
#include "platform/path.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>

#include <gio/gio.h>

namespace platform {

namespace {

// Desktop entry values: backslash, line breaks and tabs escaped.
QByteArray escaped(const QString& text) {
    QByteArray out;
    const QByteArray bytes = text.toUtf8();
    for (const char c : bytes) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QString DesktopShortcut::desktopFolder() {
    // Qt reads user-dirs.dirs as xdg-user-dir does, and falls back to ~/Desktop.
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString DesktopShortcut::fileNameFor(const QString& target) {
    return Path::fromString(target).fileName() + QStringLiteral(".desktop");
}

QByteArray DesktopShortcut::contents(const QString& target) {
    const Path path = Path::fromString(target);
    return QByteArrayLiteral("[Desktop Entry]\nType=Link\nName=") +
           escaped(path.displayText().section(QLatin1Char('/'), -1)) + QByteArrayLiteral("\nURL=") +
           FileClipboard::uriOfPath(path) + '\n';
}

int DesktopShortcut::write(const QString& target, const QString& folder, QString* written) {
    if (!QDir().mkpath(folder)) {
        return errno != 0 ? errno : EACCES;
    }
    const Path entry = Path::fromString(folder).child(fileNameFor(target));
    *written = entry.toString();
    QSaveFile file(entry.toString());
    if (!file.open(QIODevice::WriteOnly)) {
        return EACCES;
    }
    file.write(contents(target));
    if (!file.commit()) {
        return EIO;
    }
    ::chmod(entry.c_str(), 0755);
    // Only where the metadata service runs; without it the entry still works as a link.
    GFile* gfile = g_file_new_for_path(entry.c_str());
    g_file_set_attribute_string(gfile, "metadata::trusted", "true", G_FILE_QUERY_INFO_NONE, nullptr,
                                nullptr);
    g_object_unref(gfile);
    return 0;
}

} // namespace platform

#pragma once
// The applications GIO knows for a MIME type: the open-with list, setting the default, the
// default's command line ("Get Assoc"), and launching a chosen one or a typed command with a
// file. Files always travel in the argument vector (as URIs or paths), never inside a shell
// string.
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

struct Application {
    QString id;          // the desktop file id ("org.gnome.gedit.desktop")
    QString name;        // shown to the user
    QString commandLine; // Exec line
    bool isDefault = false;
};

class Applications {
public:
    // The MIME type of a file by name and, where the name says nothing, by content.
    static QString mimeTypeOf(const QString& path);
    // Every application for the type, the default first; recommended ones before the rest.
    static std::vector<Application> forType(const QString& mimeType);
    // The default application's command line for the file's type; empty when there is none.
    static QString defaultCommandLine(const QString& path);
    // Makes the application the default for the type. Returns an empty text or the reason.
    static QString setDefault(const QString& id, const QString& mimeType);
    // Opens paths with the application. Returns an empty text or the reason.
    static QString launch(const QString& id, const QStringList& paths);
    // Opens paths with a command the user typed (its Exec-style placeholders %f %u work; without
    // one the file is added at the end). rememberAsDefault also makes it the type's default.
    static QString launchCommand(const QString& command, const QStringList& paths,
                                 const QString& mimeType, bool rememberAsDefault);
};

} // namespace platform

#pragma once
// The program on the session bus: the desktop's file-manager interface
// org.freedesktop.FileManager1 (ShowFolders, ShowItems, ShowItemProperties), which browsers and
// other programs call for "Show in folder", under its well-known name and under the program's
// own name org.tandrel.Tandrel. A second start of the program calls ShowFolders under the own
// name, which no other file manager can hold, instead of opening a window of its own.
//
// Any program of the user's session may call: only local file:// URIs are taken (others are
// left out), at most maxUris of them, and a call only hands paths to the window, which reads
// them on its workers as it reads anything else.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

namespace platform {

class FileManagerBus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    static constexpr const char* serviceName = "org.freedesktop.FileManager1";
    static constexpr const char* instanceName = "org.tandrel.Tandrel";
    static constexpr const char* objectPath = "/org/freedesktop/FileManager1";
    static constexpr int maxUris = 256;

    enum class Request { Folders, Items, Properties };
    // A call, with its URIs decoded to local paths, and the caller's startup token (for
    // bringing the window to the front), which may be empty.
    using Handler =
        std::function<void(Request request, const QStringList& paths, const QString& startupId)>;

    enum class Claim {
        Claimed, // this process is the running instance now
        Taken,   // another instance holds the name
        NoBus,   // no session bus
    };

    explicit FileManagerBus(QObject* parent = nullptr);
    ~FileManagerBus() override;

    // Takes the program's own name and serves the interface under it, and under
    // org.freedesktop.FileManager1 as soon as that name is free.
    Claim claim();
    // The handler runs after the call has been answered (a question it asks never holds up
    // the caller); calls that came before a handler was set are handed to it now.
    void setHandler(Handler handler);
    // Brings window to the front, with the caller's startup token where the window system
    // takes one (Wayland's activation token); the compositor may still only mark it.
    static void bringToFront(QWidget& window, const QString& startupId);

    // Asks the running instance to show these folders (none: only to come to the front).
    // False when there is none or it did not answer.
    static bool showInRunningInstance(const QStringList& folders, const QString& startupId);

public Q_SLOTS:
    Q_SCRIPTABLE void ShowFolders(const QStringList& uris, const QString& startupId);
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString& startupId);
    Q_SCRIPTABLE void ShowItemProperties(const QStringList& uris, const QString& startupId);

private:
    struct Call {
        Request request;
        QStringList paths;
        QString startupId;
    };
    void received(Request request, const QStringList& uris, const QString& startupId);

    Handler handler_;
    std::vector<Call> waiting_;
    bool registered_ = false;
};

} // namespace platform

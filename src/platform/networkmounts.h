#pragma once
// Network places mounted through GIO (gvfs): connect an address (smb://, sftp://, ftp://,
// dav://) with a password question when the server asks, list the network mounts, unmount
// one. The calls return at once; the answer comes as a signal on the main thread.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

struct NetworkMount {
    QString name;      // as the desktop shows it
    QString uri;       // the mount's root ("ftp://127.0.0.1:2121/")
    QString localPath; // the gvfs FUSE folder, empty where gvfs has none
};

struct Credentials {
    QString user;
    QString password;
    bool anonymous = false;
};

class NetworkMounts : public QObject {
    Q_OBJECT
public:
    // Asked when the server wants a login: the server's message, the user name offered and
    // whether anonymous login is possible. Nothing: the user cancelled.
    using PasswordQuestion = std::function<std::optional<Credentials>(
        const QString& message, const QString& user, bool anonymousAllowed)>;

    explicit NetworkMounts(QObject* parent = nullptr);
    ~NetworkMounts() override;

    // Whether text is an address this command mounts.
    static bool isNetworkAddress(const QString& text);
    // Mounts the volume that holds uri. Ends with mounted().
    void mount(const QString& uri, PasswordQuestion ask);
    // The mounts whose root is not a local file, that is, network places.
    static std::vector<NetworkMount> list();
    // Unmounts the mount whose root is uri. Ends with unmounted().
    void unmount(const QString& uri);

    // One mount or unmount under way (GIO's callbacks hold it).
    struct Pending;

Q_SIGNALS:
    // error is empty on success; localPath is the folder where the files can be reached.
    void mounted(const QString& uri, const QString& error, const QString& localPath);
    void unmounted(const QString& uri, const QString& error);

private:
    std::vector<Pending*> pending_;
};

} // namespace platform

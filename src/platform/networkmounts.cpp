#include "platform/networkmounts.h"

#include "platform/textdecoding.h"

#include <QPointer>
#include <cstring>
#include <memory>

#include <gio/gio.h>

namespace platform {

struct NetworkMounts::Pending {
    QPointer<NetworkMounts> owner;
    QString uri;
    PasswordQuestion ask;
    int asked = 0;
};

namespace {

QString localPathOf(GFile* file) {
    char* path = g_file_get_path(file);
    QString text = path ? fileNameFromBytes(QByteArray(path)) : QString();
    g_free(path);
    return text;
}

void askPassword(GMountOperation* operation, const char* message, const char* user,
                 const char* /*domain*/, GAskPasswordFlags flags, gpointer data) {
    auto* pending = static_cast<NetworkMounts::Pending*>(data);
    // A server that refuses the same login again would ask for ever.
    if (++pending->asked > 3 || !pending->ask) {
        g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
        return;
    }
    const std::optional<Credentials> answer =
        pending->ask(QString::fromUtf8(message), QString::fromUtf8(user ? user : ""),
                     (flags & G_ASK_PASSWORD_ANONYMOUS_SUPPORTED) != 0);
    if (!answer) {
        g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
        return;
    }
    if (answer->anonymous && (flags & G_ASK_PASSWORD_ANONYMOUS_SUPPORTED)) {
        g_mount_operation_set_anonymous(operation, TRUE);
    } else {
        g_mount_operation_set_username(operation, answer->user.toUtf8().constData());
        g_mount_operation_set_password(operation, answer->password.toUtf8().constData());
    }
    g_mount_operation_set_password_save(operation, G_PASSWORD_SAVE_NEVER);
    g_mount_operation_reply(operation, G_MOUNT_OPERATION_HANDLED);
}

} // namespace

NetworkMounts::NetworkMounts(QObject* parent) : QObject(parent) {}

NetworkMounts::~NetworkMounts() {
    // Callbacks still to come find their owner gone through the QPointer.
    for (Pending* p : pending_) {
        p->owner = nullptr;
        p->ask = nullptr;
    }
}

bool NetworkMounts::isNetworkAddress(const QString& text) {
    for (const char* scheme : {"smb://", "sftp://", "ssh://", "ftp://", "ftps://", "dav://",
                               "davs://", "nfs://", "afp://"}) {
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive) &&
            text.size() > qsizetype(strlen(scheme))) {
            return true;
        }
    }
    return false;
}

void NetworkMounts::mount(const QString& uri, PasswordQuestion ask) {
    auto* pending = new Pending{this, uri, std::move(ask)};
    pending_.push_back(pending);
    GFile* file = g_file_new_for_uri(uri.toUtf8().constData());
    GMountOperation* operation = g_mount_operation_new();
    g_signal_connect(operation, "ask-password", G_CALLBACK(askPassword), pending);
    g_file_mount_enclosing_volume(
        file, G_MOUNT_MOUNT_NONE, operation, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* pending = static_cast<Pending*>(data);
            GFile* file = G_FILE(source);
            GError* error = nullptr;
            QString message;
            if (!g_file_mount_enclosing_volume_finish(file, result, &error)) {
                // Mounted already counts as done.
                if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_ALREADY_MOUNTED)) {
                    message = QString::fromUtf8(error->message);
                }
                g_error_free(error);
            }
            const QString local = message.isEmpty() ? localPathOf(file) : QString();
            if (NetworkMounts* owner = pending->owner.data()) {
                std::erase(owner->pending_, pending);
                Q_EMIT owner->mounted(pending->uri, message, local);
            }
            delete pending;
            g_object_unref(file);
        },
        pending);
    // The operation stays alive while the mount holds a reference.
    g_object_unref(operation);
}

std::vector<NetworkMount> NetworkMounts::list() {
    std::vector<NetworkMount> result;
    GVolumeMonitor* monitor = g_volume_monitor_get();
    GList* mounts = g_volume_monitor_get_mounts(monitor);
    for (GList* it = mounts; it; it = it->next) {
        GMount* mount = G_MOUNT(it->data);
        GFile* root = g_mount_get_root(mount);
        if (!g_file_has_uri_scheme(root, "file")) {
            char* name = g_mount_get_name(mount);
            char* uri = g_file_get_uri(root);
            result.push_back({QString::fromUtf8(name), QString::fromUtf8(uri), localPathOf(root)});
            g_free(name);
            g_free(uri);
        }
        g_object_unref(root);
    }
    g_list_free_full(mounts, g_object_unref);
    g_object_unref(monitor);
    return result;
}

void NetworkMounts::unmount(const QString& uri) {
    GFile* file = g_file_new_for_uri(uri.toUtf8().constData());
    GError* error = nullptr;
    GMount* mount = g_file_find_enclosing_mount(file, nullptr, &error);
    g_object_unref(file);
    if (!mount) {
        const QString message = error ? QString::fromUtf8(error->message) : QString();
        if (error) {
            g_error_free(error);
        }
        Q_EMIT unmounted(uri, message);
        return;
    }
    auto* pending = new Pending{this, uri, {}};
    pending_.push_back(pending);
    g_mount_unmount_with_operation(
        mount, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* pending = static_cast<Pending*>(data);
            GError* error = nullptr;
            QString message;
            if (!g_mount_unmount_with_operation_finish(G_MOUNT(source), result, &error)) {
                message = QString::fromUtf8(error->message);
                g_error_free(error);
            }
            if (NetworkMounts* owner = pending->owner.data()) {
                std::erase(owner->pending_, pending);
                Q_EMIT owner->unmounted(pending->uri, message);
            }
            delete pending;
            g_object_unref(source);
        },
        pending);
}

} // namespace platform

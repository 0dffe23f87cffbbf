#include "platform/uricopy.h"

#include "platform/systemerror.h"

#include <cerrno>
#include <gio/gio.h>

namespace platform {

namespace {

// A "file:" URI comes here only when it names another machine ("file://otherhost/etc/passwd"):
// GIO would ignore the host and copy this machine's file of that path.
bool isFileUri(const QString& uri) {
    return uri.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

} // namespace

bool UriCopy::canCopy(const QString& uri) {
    if (isFileUri(uri)) {
        return false;
    }
    GVfs* vfs = g_vfs_get_default();
    const gchar* const* schemes = g_vfs_get_supported_uri_schemes(vfs);
    const QString scheme = uri.section(QLatin1Char(':'), 0, 0).toLower();
    for (const gchar* const* s = schemes; s && *s; ++s) {
        if (scheme == QLatin1String(*s)) {
            return true;
        }
    }
    return false;
}

OperationResult UriCopy::copy(const QStringList& uris, const Path& destination,
                              const std::atomic<bool>& stop) {
    OperationResult result;
    GCancellable* cancellable = g_cancellable_new();
    for (const QString& uri : uris) {
        if (stop.load()) {
            result.cancelled = result.aborted = true;
            break;
        }
        if (isFileUri(uri)) {
            result.aborted = true;
            result.failures.push_back({uri, systemErrorText(EREMOTE), EREMOTE});
            continue;
        }
        GFile* source = g_file_new_for_uri(uri.toUtf8().constData());
        char* base = g_file_get_basename(source);
        QByteArray name = base ? QByteArray(base) : QByteArray();
        g_free(base);
        if (name.isEmpty() || name == "/" || name.contains('/')) {
            name = "download";
        }
        const Path target = destination.child(name);
        GFile* dest = g_file_new_for_path(target.c_str());
        GError* error = nullptr;
        if (!g_file_copy(source, dest, G_FILE_COPY_NONE, cancellable, nullptr, nullptr, &error)) {
            result.aborted = true;
            result.failures.push_back({uri, QString::fromUtf8(error->message), 0});
            g_error_free(error);
        }
        g_object_unref(dest);
        g_object_unref(source);
    }
    g_object_unref(cancellable);
    return result;
}

} // namespace platform

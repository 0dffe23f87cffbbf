#include "platform/filemanagerbus.h"

#include "platform/fileclipboard.h"
#include "platform/path.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QGuiApplication>
#include <utility>

namespace platform {

namespace {

constexpr const char* interfaceName = "org.freedesktop.FileManager1";
// A running instance answers at once; one that hangs must not hold up the new start long.
constexpr int callTimeoutMs = 5000;

} // namespace

FileManagerBus::FileManagerBus(QObject* parent) : QObject(parent) {}

FileManagerBus::~FileManagerBus() {
    if (registered_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QLatin1String(objectPath));
        bus.unregisterService(QLatin1String(serviceName));
        bus.unregisterService(QLatin1String(instanceName));
    }
}

FileManagerBus::Claim FileManagerBus::claim() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        return Claim::NoBus;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> own =
        bus.interface()->registerService(QLatin1String(instanceName),
                                         QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!own.isValid()) {
        return Claim::NoBus;
    }
    if (own.value() != QDBusConnectionInterface::ServiceRegistered) {
        return Claim::Taken;
    }
    registered_ =
        bus.registerObject(QLatin1String(objectPath), this, QDBusConnection::ExportScriptableSlots);
    // Another file manager may hold the desktop's name; this one then waits in its queue.
    bus.interface()->registerService(QLatin1String(serviceName),
                                     QDBusConnectionInterface::QueueService,
                                     QDBusConnectionInterface::DontAllowReplacement);
    return Claim::Claimed;
}

void FileManagerBus::setHandler(Handler handler) {
    handler_ = std::move(handler);
    if (!handler_) {
        return;
    }
    for (const Call& call : std::exchange(waiting_, {})) {
        handler_(call.request, call.paths, call.startupId);
    }
}

void FileManagerBus::bringToFront(QWidget& window, const QString& startupId) {
    if (!startupId.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland")) {
        // Qt's Wayland shell hands this token to the compositor with the next activation.
        qputenv("XDG_ACTIVATION_TOKEN", startupId.toUtf8());
    }
    if (window.isMinimized()) {
        window.showNormal();
    }
    window.raise();
    window.activateWindow();
}

bool FileManagerBus::showInRunningInstance(const QStringList& folders, const QString& startupId) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QStringList uris;
    for (const QString& folder : folders) {
        uris << QString::fromLatin1(FileClipboard::uriOfPath(Path::fromString(folder)));
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(instanceName), QLatin1String(objectPath),
                                       QLatin1String(interfaceName), QStringLiteral("ShowFolders"));
    call << uris << startupId;
    return bus.call(call, QDBus::Block, callTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

void FileManagerBus::ShowFolders(const QStringList& uris, const QString& startupId) {
    received(Request::Folders, uris, startupId);
}

void FileManagerBus::ShowItems(const QStringList& uris, const QString& startupId) {
    received(Request::Items, uris, startupId);
}

void FileManagerBus::ShowItemProperties(const QStringList& uris, const QString& startupId) {
    received(Request::Properties, uris, startupId);
}

void FileManagerBus::received(Request request, const QStringList& uris, const QString& startupId) {
    QStringList paths;
    for (const QString& uri : uris) {
        if (paths.size() == maxUris) {
            break;
        }
        const Path path = FileClipboard::pathOfUri(uri.toUtf8());
        if (!path.isEmpty() && path.isAbsolute()) {
            paths << path.toString();
        }
    }
    waiting_.push_back({request, std::move(paths), startupId});
    if (handler_) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (const Call& call : std::exchange(waiting_, {})) {
                    if (handler_) {
                        handler_(call.request, call.paths, call.startupId);
                    }
                }
            },
            Qt::QueuedConnection);
    }
}

} // namespace platform

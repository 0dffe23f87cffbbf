#include "panels/iconworker.h"

#include "platform/ownfile.h"
#include "platform/workerthreads.h"
#include "viewer/iconresources.h"
#include "viewer/pictureformat.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

namespace {

// The sizes the lists draw icons at (plain and doubled screens).
constexpr int IconSizes[] = {16, 32};
// Desktop entries are small text files; a larger one is not read past this.
constexpr qint64 MaxDesktopEntryBytes = 64 * 1024;
// An icon picture named by a desktop entry larger than this is not decoded.
constexpr qint64 MaxIconPictureBytes = 4 * 1024 * 1024;
constexpr int MaxIconPictureSide = 1024;

IconWorker::Icon programIcon(const QString& path) {
    IconWorker::Icon icon;
    const viewer::IconResources resources = viewer::IconResources::read(path);
    if (resources.count() == 0) {
        return icon;
    }
    for (const int size : IconSizes) {
        QImage image = resources.image(0, size);
        if (!image.isNull()) {
            icon.images.push_back(std::move(image));
        }
    }
    return icon;
}

// A picture file named by a desktop entry, decoded at list size only, from its own bytes: an
// SVG that refers to other files is not drawn.
std::vector<QImage> pictureIcon(const QString& path) {
    std::vector<QImage> images;
    const platform::OwnFile::Result read = platform::OwnFile::read(path, MaxIconPictureBytes);
    if (!read.ok()) {
        return images;
    }
    QBuffer buffer;
    buffer.setData(read.bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray extension = QFileInfo(path).suffix().toLatin1();
    for (const int size : IconSizes) {
        QImageReader reader;
        viewer::PictureFormat::choose(reader, buffer, extension, viewer::PictureFormat::Use::Icon);
        const bool svg = reader.format() == "svg";
        if (svg && viewer::PictureFormat::hasExternalReferences(read.bytes)) {
            return {};
        }
        const QSize full = reader.size();
        if (!svg && (!full.isValid() || full.width() > MaxIconPictureSide ||
                     full.height() > MaxIconPictureSide)) {
            return {};
        }
        reader.setScaledSize(QSize(size, size));
        QImage image = reader.read();
        if (!image.isNull()) {
            images.push_back(std::move(image));
        }
    }
    return images;
}

IconWorker::Icon desktopIcon(const QString& path) {
    IconWorker::Icon icon;
    // A larger entry is not read past the bound.
    const platform::OwnFile::Result read = platform::OwnFile::read(path, MaxDesktopEntryBytes);
    if (read.status != platform::OwnFile::Status::Read &&
        read.status != platform::OwnFile::Status::TooLarge) {
        return icon;
    }
    const QString name = IconWorker::desktopEntryIcon(read.bytes);
    if (name.isEmpty()) {
        return icon;
    }
    if (name.startsWith(QLatin1Char('/'))) {
        icon.images = pictureIcon(name);
    } else if (!name.contains(QLatin1Char('/'))) {
        icon.iconName = name;
    }
    return icon;
}

} // namespace

IconWorker::IconWorker(QObject* parent) : QObject(parent), reader_(&IconWorker::readIcon) {}

IconWorker::~IconWorker() {
    stop();
}

IconWorker::Kind IconWorker::kindOf(const TFileEntry& e) {
    if (e.IsDir || e.isDrive || e.ShellNameSpace || e.extension().isEmpty()) {
        return Kind::None;
    }
    const QString& extension = e.extension();
    if (extension == QLatin1String("exe") || extension == QLatin1String("dll") ||
        extension == QLatin1String("ico")) {
        return Kind::Program;
    }
    if (extension == QLatin1String("desktop")) {
        return Kind::DesktopEntry;
    }
    return Kind::None;
}

IconWorker::Icon IconWorker::readIcon(const Item& item) {
    switch (item.kind) {
    case Kind::Program:
        return programIcon(item.path);
    case Kind::DesktopEntry:
        return desktopIcon(item.path);
    case Kind::None:
        break;
    }
    return Icon();
}

QString IconWorker::desktopEntryIcon(const QByteArray& text) {
    bool inMainGroup = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup || !line.startsWith("Icon")) {
            continue;
        }
        const int equals = line.indexOf('=');
        // "Icon[de]=" and the like are translations; only the plain key counts.
        if (equals < 0 || line.left(equals).trimmed() != "Icon") {
            continue;
        }
        return QString::fromUtf8(line.mid(equals + 1).trimmed());
    }
    return QString();
}

void IconWorker::start(std::vector<Item> items, unsigned generation) {
    stop();
    if (items.empty()) {
        return;
    }
    auto stop = std::make_shared<std::atomic<bool>>(false);
    stop_ = stop;
    ++running_;
    const QPointer<IconWorker> self(this);
    platform::WorkerThreads::detach(
        [self, stop, generation, reader = reader_, items = std::move(items)] {
            for (const Item& item : items) {
                if (stop->load()) {
                    break;
                }
                Icon icon = reader(item);
                QCoreApplication* app = QCoreApplication::instance();
                if (app == nullptr) {
                    return;
                }
                QMetaObject::invokeMethod(
                    app,
                    [self, generation, row = item.row, icon = std::move(icon)] {
                        if (self) {
                            Q_EMIT self->iconRead(generation, row, icon);
                        }
                    },
                    Qt::QueuedConnection);
            }
            if (QCoreApplication* app = QCoreApplication::instance()) {
                QMetaObject::invokeMethod(
                    app,
                    [self, generation] {
                        if (self) {
                            --self->running_;
                            Q_EMIT self->finished(generation);
                        }
                    },
                    Qt::QueuedConnection);
            }
        });
}

void IconWorker::stop() {
    if (stop_) {
        stop_->store(true);
        stop_.reset();
    }
}

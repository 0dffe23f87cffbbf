#include "checksum/checksumrun.h"

#include "checksum/checksumfile.h"

#include <QFile>
#include <QLocale>

namespace checksum {

ChecksumRun::ChecksumRun(QString folder, QStringList files, ChecksumRunView& view,
                         platform::HeldElsewhere heldElsewhere)
    : folder_(std::move(folder)), files_(std::move(files)), view_(view),
      heldElsewhere_(std::move(heldElsewhere)) {
    if (!folder_.endsWith(QLatin1Char('/'))) {
        folder_ += QLatin1Char('/');
    }
}

void ChecksumRun::setSizePieces(QString before, QString after) {
    sizeBefore_ = std::move(before);
    sizeAfter_ = std::move(after);
}

QString ChecksumRun::sizeText(const QString& path) const {
    QFile file(path);
    qint64 size = -1;
    if (file.open(QIODevice::ReadOnly)) {
        size = file.size();
    }
    const QString number = size == 0 ? QString() : QLocale().toString(size);
    return sizeBefore_ + number + sizeAfter_;
}

void ChecksumRun::start() {
    int handled = 0;
    const auto keepGoing = [this] {
        view_.pumpEvents();
        return !stop_;
    };
    for (const QString& name : files_) {
        view_.pumpEvents();
        if (stop_) {
            break;
        }
        const QString path = folder_ + name;
        view_.showName(path);
        view_.showSize(sizeText(path));
        const platform::WriteCheck check = platform::checkExclusiveWrite(path, heldElsewhere_);
        if (!check.ok()) {
            view_.warning(path + QLatin1Char('\r') + check.message);
            continue;
        }
        view_.setGauge(++handled);
        try {
            if (!ChecksumFile::write(path, type_, keepGoing)) {
                break;
            }
        } catch (const ChecksumError& e) {
            view_.warning(e.text());
            return;
        } catch (const std::exception& e) {
            view_.warning(QString::fromLocal8Bit(e.what()));
            return;
        }
    }
    view_.finished();
}

} // namespace checksum

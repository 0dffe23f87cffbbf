#include "archive/checksumrun.h"

#include "archive/checksumfile.h"

#include <QFile>
#include <QLocale>

namespace archive {

ChecksumRun::ChecksumRun(QString folder, QStringList files, ChecksumRunView& view,
                         HeldElsewhere heldElsewhere)
    : m_folder(std::move(folder)), m_files(std::move(files)), m_view(view),
      m_heldElsewhere(std::move(heldElsewhere)) {
    if (!m_folder.endsWith(QLatin1Char('/'))) {
        m_folder += QLatin1Char('/');
    }
}

void ChecksumRun::setSizePieces(QString before, QString after) {
    m_sizeBefore = std::move(before);
    m_sizeAfter = std::move(after);
}

QString ChecksumRun::sizeText(const QString& path) const {
    QFile file(path);
    qint64 size = -1;
    if (file.open(QIODevice::ReadOnly)) {
        size = file.size();
    }
    const QString number = size == 0 ? QString() : QLocale().toString(size);
    return m_sizeBefore + number + m_sizeAfter;
}

void ChecksumRun::start() {
    int handled = 0;
    const auto keepGoing = [this] {
        m_view.pumpEvents();
        return !m_stop;
    };
    for (const QString& name : m_files) {
        m_view.pumpEvents();
        if (m_stop) {
            break;
        }
        const QString path = m_folder + name;
        m_view.showName(path);
        m_view.showSize(sizeText(path));
        const WriteCheck check = checkExclusiveWrite(path, m_heldElsewhere);
        if (!check.ok()) {
            m_view.warning(path + QLatin1Char('\r') + check.message);
            continue;
        }
        m_view.setGauge(++handled);
        try {
            if (!ChecksumFile::write(path, m_type, keepGoing)) {
                break;
            }
        } catch (const ChecksumError& e) {
            m_view.warning(e.text());
            return;
        } catch (const std::exception& e) {
            m_view.warning(QString::fromLocal8Bit(e.what()));
            return;
        }
    }
    m_view.finished();
}

} // namespace archive

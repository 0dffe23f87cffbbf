#include "archive/ziprun.h"
#include "platform/textdecoding.h"

#include "archive/encryptedzipfile.h"
#include "archive/folderwalker.h"
#include "archive/ziperror.h"
#include "archive/zipheader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace archive {

namespace {

constexpr int refusedNamesShown = 20;

QString refusedText(const QString& folder, const QStringList& names) {
    QStringList shown = names.mid(0, refusedNamesShown);
    if (names.size() > refusedNamesShown) {
        shown.append(QStringLiteral("... and %1 more").arg(names.size() - refusedNamesShown));
    }
    return QStringLiteral("These entries were not extracted, because they would be written outside "
                          "\"%1\" (absolute names, \"..\" parts or links):\r%2")
        .arg(folder, shown.join(QLatin1Char('\r')));
}

} // namespace

ZipRun::ZipRun(ZipList list, QString password, ZipRunView& view)
    : m_list(std::move(list)), m_password(std::move(password)), m_view(view) {}

void ZipRun::setGauge(int percent) {
    m_gauge = percent;
    m_view.setGauge(percent);
}

void ZipRun::reportError(const ZipError& error) {
    const QString system = error.systemText();
    m_view.warning(system.isEmpty() ? error.message()
                                    : error.message() + QLatin1Char('\r') + system);
}

bool ZipRun::progress(const QString& name, const ZipHeader& header, std::uint64_t position) {
    m_view.pumpEvents();
    if (m_abort) {
        m_view.setBar(0);
        m_entryName.clear();
        setGauge(0);
        return false;
    }
    m_view.showName(name);
    if (name != m_entryName) {
        m_entryName = name;
        m_view.setBar(0);
    }
    const std::uint64_t size = header.uncompressedSize;
    if (size > 0) {
        m_view.setBar(static_cast<int>(std::min<std::uint64_t>(position, size) * 100 / size));
    }
    if (m_total > 0) {
        setGauge(static_cast<int>(std::min<std::uint64_t>(m_completed + position, m_total) * 100 /
                                  m_total));
    }
    if (position >= size) {
        m_completed += size;
    }
    return true;
}

void ZipRun::prepare(ZipFile& zip) {
    zip.setProgressHandler(
        [this](const QString& name, const ZipHeader& header, std::uint64_t position) {
            return progress(name, header, position);
        });
}

void ZipRun::zip() {
    setGauge(0);
    m_completed = 0;
    m_total = m_list.total;
    m_abort = false;
    m_entryName.clear();
    QList<int> existing;
    for (int i = 0; i < m_list.paths.size(); ++i) {
        m_view.pumpEvents();
        if (m_abort) {
            m_view.setBar(0);
            setGauge(0);
            break;
        }
        m_view.selectEntry(i);
        if (FolderWalker::itemAt(platform::fileNameToBytes(m_list.paths[i]))) {
            existing.append(i);
        }
    }
    for (const int i : existing) {
        if (m_abort) {
            break;
        }
        m_view.selectEntry(i);
        const QString& path = m_list.paths[i];
        try {
            const auto item = FolderWalker::itemAt(platform::fileNameToBytes(path));
            if (item && item->isFolder) {
                packFolder(path);
            } else {
                packFile(path);
            }
        } catch (const ZipAbort&) {
            break;
        } catch (const ZipError& e) {
            reportError(e);
            break;
        }
    }
    if (m_gauge < 100) {
        setGauge(100);
    }
    m_view.finished();
}

void ZipRun::packFile(const QString& path) {
    TEncryptedZipFile zip(m_password);
    prepare(zip);
    zip.open(path + QStringLiteral(".zip"), ZipFile::OpenMode::Write);
    zip.add(platform::fileNameToBytes(path), platform::fileNameToBytes(QFileInfo(path).fileName()));
    zip.close();
}

void ZipRun::packFolder(const QString& path) {
    TEncryptedZipFile zip{QString()};
    prepare(zip);
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    zip.open(folder + QStringLiteral(".zip"), ZipFile::OpenMode::Write);
    FolderWalker::walk(platform::fileNameToBytes(folder), [&](const FolderWalker::Item& item) {
        if (item.error != 0) {
            throw ZipError(QStringLiteral("Cannot read the folder \"%1\"")
                               .arg(platform::fileNameFromBytes(item.path)),
                           item.error);
        }
        if (item.isFolder) {
            zip.addFolder(item.relative, item.modified, item.mode);
        } else {
            zip.add(item.path, item.relative);
        }
        return true;
    });
    zip.close();
}

void ZipRun::unzip() {
    m_completed = 0;
    m_total = 0;
    m_abort = false;
    m_entryName.clear();
    setGauge(0);
    m_view.setBar(0);
    for (const QString& path : m_list.paths) {
        try {
            TEncryptedZipFile zip{QString()};
            zip.open(path, ZipFile::OpenMode::Read);
            for (int i = 0; i < zip.count(); ++i) {
                m_total += zip.header(i).uncompressedSize;
            }
        } catch (const ZipError&) {
            // not a zip archive: skipped below
        }
    }
    for (int i = 0; i < m_list.paths.size(); ++i) {
        m_view.pumpEvents();
        if (m_abort) {
            m_view.setBar(0);
            setGauge(0);
            break;
        }
        m_view.selectEntry(i);
        const QString& path = m_list.paths[i];
        if (!ZipFile::isValid(path)) {
            continue;
        }
        try {
            unpack(path);
        } catch (const ZipAbort&) {
            break;
        } catch (const ZipError& e) {
            reportError(e);
        }
    }
    if (m_gauge < 100) {
        setGauge(100);
    }
    m_view.finished();
}

void ZipRun::unpack(const QString& path) {
    TEncryptedZipFile zip(m_password);
    prepare(zip);
    zip.setWarningHandler([this](const QString& text) { m_view.warning(text); });
    QStringList refused;
    zip.setRefusedHandler([&refused](const QString& name) { refused.append(name); });
    zip.open(path, ZipFile::OpenMode::Read);
    const QFileInfo info(path);
    QString target = info.absolutePath();
    if (zip.count() != 1) {
        const QString base = info.completeBaseName();
        target += QLatin1Char('/') + (base.isEmpty() ? info.fileName() : base);
    }
    try {
        zip.extractAll(target);
    } catch (...) {
        if (!refused.isEmpty()) {
            m_view.warning(refusedText(target, refused));
        }
        throw;
    }
    if (!refused.isEmpty()) {
        m_view.warning(refusedText(target, refused));
    }
}

} // namespace archive

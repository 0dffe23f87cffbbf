#include "viewer/foldersummary.h"

#include "platform/textdecoding.h"

#include <QDateTime>
#include <QFileInfo>
#include <climits>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace viewer {

namespace {

QString permissions(mode_t mode) {
    const char letters[] = "rwxrwxrwx";
    QString text;
    for (int i = 0; i < 9; ++i) {
        text += (mode & (0400 >> i)) ? QLatin1Char(letters[i]) : QLatin1Char('-');
    }
    return text;
}

QString userName(uid_t uid) {
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return QString::fromLocal8Bit(found->pw_name);
    }
    return QString::number(uid);
}

QString groupName(gid_t gid) {
    std::vector<char> buffer(16384);
    struct group entry;
    struct group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return QString::fromLocal8Bit(found->gr_name);
    }
    return QString::number(gid);
}

QString linkTarget(const QByteArray& raw) {
    std::vector<char> buffer(PATH_MAX);
    const ssize_t n = ::readlink(raw.constData(), buffer.data(), buffer.size());
    return n < 0 ? QString() : platform::fileNameFromBytes(QByteArray(buffer.data(), n));
}

} // namespace

QString FolderSummary::text(const QString& path, bool english) {
    auto label = [english](const char* en, const char* hu) {
        return QString::fromUtf8(english ? en : hu) + QStringLiteral(": ");
    };
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    const QFileInfo info(trimmed);
    QString text = label("Name", "Név") + (info.fileName().isEmpty() ? trimmed : info.fileName());
    const QByteArray raw = platform::fileNameToBytes(trimmed);
    struct stat st;
    if (::lstat(raw.constData(), &st) != 0) {
        return text;
    }
    QString type;
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        const bool toFolder = ::stat(raw.constData(), &target) == 0 && S_ISDIR(target.st_mode);
        type = QString::fromUtf8(english ? (toFolder ? "Link to a folder" : "Link")
                                         : (toFolder ? "Mappára mutató hivatkozás" : "Hivatkozás"));
        type += QStringLiteral(" → ") + linkTarget(raw);
    } else if (S_ISDIR(st.st_mode)) {
        type = QString::fromUtf8(english ? "Folder" : "Mappa");
    } else {
        type = QString::fromUtf8(english ? "File" : "Fájl");
    }
    text += QLatin1Char('\n') + label("Type", "Típus") + type;
    text += QLatin1Char('\n') + label("Location", "Hely") + info.absolutePath();
    const QDateTime modified =
        QDateTime::fromSecsSinceEpoch(qint64(st.st_mtim.tv_sec), Qt::LocalTime);
    text += QLatin1Char('\n') + label("Modified", "Módosítva") +
            modified.toString(QStringLiteral("yyyy.MM.dd HH:mm"));
    text += QLatin1Char('\n') + label("Permissions", "Jogosultságok") + permissions(st.st_mode);
    text += QLatin1Char('\n') + label("Owner", "Tulajdonos") + userName(st.st_uid) +
            QLatin1Char(':') + groupName(st.st_gid);
    return text;
}

} // namespace viewer

#include "viewer/foldersummary.h"

#include "platform/formats.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"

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
    const platform::Texts texts(english);
    auto label = [&texts](const char* en) { return texts.text(en) + QStringLiteral(": "); };
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    const QFileInfo info(trimmed);
    QString text = label("Name") + (info.fileName().isEmpty() ? trimmed : info.fileName());
    const QByteArray raw = platform::fileNameToBytes(trimmed);
    struct stat st;
    if (::lstat(raw.constData(), &st) != 0) {
        return text;
    }
    QString type;
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        const bool toFolder = ::stat(raw.constData(), &target) == 0 && S_ISDIR(target.st_mode);
        type = toFolder ? texts.text("Link to a folder") : texts.text("Link");
        type += QStringLiteral(" → ") + linkTarget(raw);
    } else if (S_ISDIR(st.st_mode)) {
        type = texts.text("Folder");
    } else {
        type = texts.text("File");
    }
    text += QLatin1Char('\n') + label("Type") + type;
    text += QLatin1Char('\n') + label("Location") + info.absolutePath();
    const QDateTime modified =
        QDateTime::fromSecsSinceEpoch(qint64(st.st_mtim.tv_sec), Qt::LocalTime);
    text += QLatin1Char('\n') + label("Modified") + platform::Formats::dateTime(modified);
    text += QLatin1Char('\n') + label("Permissions") + permissions(st.st_mode);
    text += QLatin1Char('\n') + label("Owner") + userName(st.st_uid) + QLatin1Char(':') +
            groupName(st.st_gid);
    return text;
}

} // namespace viewer

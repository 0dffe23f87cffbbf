#include "fileops/transfertarget.h"

#include "platform/systemerror.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"

#include <QDir>
#include <cerrno>
#include <sys/stat.h>

namespace {

QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString reasonText(const TransferTarget::Probe& probe, const QString& path,
                   const platform::Texts& texts) {
    if (probe.error == ETIMEDOUT) {
        return texts
            .text("The drive does not answer: %1\r\nNothing was done; try again when it "
                  "answers.")
            .arg(path);
    }
    return path + QStringLiteral("\r") + platform::systemErrorText(probe.error);
}

} // namespace

TransferTarget::Result TransferTarget::resolve(const QString& typed, const QString& base,
                                               const QString& home, qsizetype itemCount,
                                               const QString& ownName, const Prober& probe,
                                               const platform::Texts& texts) {
    Result result;
    QString text = typed;
    if (text.trimmed().isEmpty()) {
        result.error = texts.text("Type the folder the items go to.");
        return result;
    }
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))) {
        text = home + text.mid(1);
    }
    if (!text.startsWith(QLatin1Char('/'))) {
        if (base.isEmpty()) {
            result.error = texts
                               .text("\"%1\" is not a full path: this panel shows no folder "
                                     "to start from.")
                               .arg(typed);
            return result;
        }
        text = base + QLatin1Char('/') + text;
    }
    // "x/", "x/." and "x/.." all name a folder.
    const bool meantAsFolder = text.endsWith(QLatin1Char('/')) ||
                               text.endsWith(QLatin1String("/.")) ||
                               text.endsWith(QLatin1String("/.."));
    const QString path = QDir::cleanPath(text);
    const Probe found = probe(path);
    if (found.kind == Kind::Unknown) {
        result.error = reasonText(found, path, texts);
        return result;
    }
    if (found.kind == Kind::Folder) {
        result.folder = path;
        return result;
    }
    const bool oneName = itemCount == 1 && !meantAsFolder && path != QLatin1String("/");
    if (!oneName) {
        if (found.kind == Kind::Other) {
            result.error = texts.text("\"%1\" is not a folder.").arg(path);
            return result;
        }
        result.folder = path;
        result.folderMissing = true;
        return result;
    }
    // One item under the name the path ends with, in the folder before it.
    result.folder = parentOf(path);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    result.newName = name == ownName ? QString() : name;
    if (found.kind == Kind::Other) {
        return result; // that folder exists: the item replaces the file, if the user says so
    }
    const Probe parent = probe(result.folder);
    switch (parent.kind) {
    case Kind::Folder:
        break;
    case Kind::Missing:
        result.folderMissing = true;
        break;
    case Kind::Other:
        result = Result{};
        result.error = texts.text("\"%1\" is not a folder.").arg(parentOf(path));
        break;
    case Kind::Unknown:
        result = Result{};
        result.error = reasonText(parent, parentOf(path), texts);
        break;
    }
    return result;
}

TransferTarget::Probe TransferTarget::probeFileSystem(const QString& path) {
    Probe answer;
    struct stat st {};
    if (::stat(platform::fileNameToBytes(path).constData(), &st) == 0) {
        answer.kind = S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
    } else if (errno == ENOENT || errno == ENOTDIR) {
        // ENOTDIR: a file stands where a folder of the path would be; the folder before the
        // name says so.
        answer.kind = Kind::Missing;
    } else {
        answer.kind = Kind::Unknown;
        answer.error = errno;
    }
    return answer;
}

#include "encryption/passwordfile.h"
#include "platform/textdecoding.h"

#include "platform/uniquefd.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace encryption {

QString PasswordFile::fileNameFor(const QString& chosenName) {
    return chosenName + QStringLiteral(".txt");
}

QByteArray PasswordFile::contents(const QString& password) {
    return QByteArray("\xEF\xBB\xBF") + password.toUtf8() + QByteArray("\r\n");
}

PasswordFile::Result PasswordFile::save(const QString& chosenName, const QString& password) {
    if (password.isEmpty()) {
        return {};
    }
    const QByteArray name = platform::fileNameToBytes(fileNameFor(chosenName));
    const platform::UniqueFd fd(::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        return {false, qt_error_string(errno), {}};
    }
    // An existing file is made private before the password goes into it.
    if (::fchmod(fd.get(), 0600) != 0 || ::ftruncate(fd.get(), 0) != 0) {
        return {false, qt_error_string(errno), {}};
    }
    const QByteArray bytes = contents(password);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd.get(), bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {false, qt_error_string(errno), {}};
        }
        done += n;
    }
    if (::fsync(fd.get()) != 0) {
        return {false, qt_error_string(errno), {}};
    }
    return {};
}

PasswordFile::Result PasswordFile::load(const QString& path, const Decoder& decode) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {false, file.errorString(), {}};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return {false, file.errorString(), {}};
    }
    return {true, {}, passwordFromText(decode(bytes))};
}

QString PasswordFile::passwordFromText(const QString& text) {
    QString out = text;
    if (out.startsWith(QChar(0xFEFF))) {
        out.remove(0, 1);
    }
    if (out.endsWith(QStringLiteral("\r\n"))) {
        out.chop(2);
    } else if (out.endsWith(QLatin1Char('\n')) || out.endsWith(QLatin1Char('\r'))) {
        out.chop(1);
    }
    return out;
}

} // namespace encryption

#include "settings/languagetable.h"

#include "platform/ownfile.h"
#include "platform/systemerror.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

LanguageTable::LanguageTable() {
    setBuiltInPieces();
}

QString LanguageTable::fileName(bool english) {
    return english ? QStringLiteral("EN.lng") : QStringLiteral("HUN.lng");
}

QStringList LanguageTable::searchFolders(const QString& programFolder) {
    return {QDir::cleanPath(programFolder),
            QDir::cleanPath(programFolder + QStringLiteral("/../share/tandrel"))};
}

QString LanguageTable::findFile(const QString& programFolder, bool english) {
    for (const QString& folder : searchFolders(programFolder)) {
        QString path = folder + u'/' + fileName(english);
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return {};
}

QString LanguageTable::builtIn(int n) {
    switch (n) {
    case 99:
        return QStringLiteral("Az átnevezés nem történt meg");
    case 100:
        return QStringLiteral("Felülírjam?");
    case 106:
        return QStringLiteral("szabad az ");
    case 107:
        return QStringLiteral("-ból");
    case 160:
        return QStringLiteral("ENCRYPTED");
    case 161:
        return QStringLiteral("Mégsem");
    case 166:
        return QStringLiteral("gyökér");
    case 167:
        return QStringLiteral("egy szinttel vissza");
    case 168:
        return QStringLiteral("mappa");
    case 169:
        return QStringLiteral("fájl");
    case 170:
        return QStringLiteral("Magyar");
    case 171:
        return QStringLiteral("English");
    default:
        return {};
    }
}

void LanguageTable::setBuiltInPieces() {
    freeBefore_ = QStringLiteral("szabad a(z) ");
    freeAfter_ = QStringLiteral("-ból ");
}

void LanguageTable::clear() {
    lines_.clear();
    loaded_ = false;
    loadError_.clear();
    setBuiltInPieces();
}

QString LanguageTable::text(int n) const {
    if (!loaded_) {
        return builtIn(n);
    }
    return n >= 0 && n < lines_.size() ? lines_[n] : QString();
}

QStringList LanguageTable::splitLines(const QString& text) {
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < n) {
        lines.append(text.mid(start));
    }
    return lines;
}

bool LanguageTable::load(const QString& programFolder, bool english) {
    const QString path = findFile(programFolder, english);
    if (path.isEmpty()) {
        clear();
        english_ = english;
        loadError_ = fileName(english) + u'\r' + platform::systemErrorText(ENOENT);
        return false;
    }
    return loadFile(path, english);
}

bool LanguageTable::loadFile(const QString& path, bool english) {
    clear();
    english_ = english;
    const platform::OwnFile::Result read = platform::OwnFile::read(path, MaxFileSize);
    if (!read.ok()) {
        loadError_ = path + u'\r' + platform::systemErrorText(read.error);
        return false;
    }
    const QByteArray& bytes = read.bytes;
    if (!loadBytes(bytes, english)) {
        loadError_.prepend(path + u'\r');
        return false;
    }
    return true;
}

bool LanguageTable::loadBytes(const QByteArray& bytes, bool english) {
    clear();
    english_ = english;
    QStringList lines = splitLines(platform::decodeText(bytes));
    if (lines.size() != LineCount) {
        loadError_ = platform::Texts(english)
                         .text("%1 lines instead of %2")
                         .arg(lines.size())
                         .arg(LineCount);
        return false;
    }
    lines_ = std::move(lines);
    loaded_ = true;
    if (english) {
        freeBefore_ = lines_[106];
        freeAfter_ = lines_[107];
    } else {
        freeBefore_ = lines_[106] + u' ' + lines_[107] + u' ';
        freeAfter_ = u'-' + lines_[108];
    }
    return true;
}

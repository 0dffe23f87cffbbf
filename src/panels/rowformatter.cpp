#include "panels/rowformatter.h"

#include "platform/attributes.h"
#include "platform/formats.h"
#include "platform/iconlist.h"

#include <QDateTime>
#include <QTimeZone>
#include <array>

namespace {

// The system's zone from its rules, read once: converting through the C library's local time
// makes it look at /etc/localtime again for every date shown.
QDateTime localTime(std::int64_t ms) {
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone.isValid() ? QDateTime::fromMSecsSinceEpoch(ms, zone)
                          : QDateTime::fromMSecsSinceEpoch(ms);
}

QString formattedDate(std::int64_t ms) {
    // Written digit by digit: a format pattern is parsed anew on every call, and this runs
    // for every painted row.
    const QDateTime local = localTime(ms);
    const QDate date = local.date();
    const QTime time = local.time();
    const int year = date.year();
    if (year < 0 || year > 9999) {
        return local.toString(QStringLiteral("yyyy.MM.dd HH:mm"));
    }
    QChar text[16];
    auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            text[at + i] = QChar(u'0' + value % 10);
            value /= 10;
        }
    };
    put(0, year, 4);
    text[4] = u'.';
    put(5, date.month(), 2);
    text[7] = u'.';
    put(8, date.day(), 2);
    text[10] = u' ';
    put(11, time.hour(), 2);
    text[13] = u':';
    put(14, time.minute(), 2);
    return QString(text, 16);
}

} // namespace

QString RowFormatter::grouped(double value) {
    return platform::Formats::rounded(value);
}

QString RowFormatter::groupedTwoDecimals(double value) {
    return platform::Formats::twoDecimals(value);
}

QString RowFormatter::dateText(std::int64_t ms) {
    if (ms == TFileEntry::NoDate) {
        return QString();
    }
    // The files of a folder often share their second (unpacked or copied together): the
    // texts of the last seconds shown are kept. The zone is read once, so a second always
    // gives the same text.
    struct Kept {
        std::int64_t second = TFileEntry::NoDate; // no second yet
        QString text;
    };
    thread_local std::array<Kept, 64> kept;
    // Rounded down, so the last second before 1970 is not taken for the first one after it.
    const std::int64_t second = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    const std::int64_t size = std::int64_t(kept.size());
    Kept& slot = kept[std::size_t((second % size + size) % size)];
    if (slot.second != second) {
        slot.second = second;
        slot.text = formattedDate(ms);
    }
    return slot.text;
}

QString RowFormatter::attributeText(std::int32_t attr) {
    QString text = QStringLiteral("-----");
    if (attr & platform::AttrReadOnly) {
        text[0] = QLatin1Char('r');
    }
    if (attr & platform::AttrArchive) {
        text[1] = QLatin1Char('a');
    }
    if (attr & platform::AttrHidden) {
        text[2] = QLatin1Char('h');
    }
    if (attr & platform::AttrSystem) {
        text[3] = QLatin1Char('s');
    }
    if (attr & platform::AttrEncrypted) {
        text[4] = QLatin1Char('e');
    }
    return text;
}

namespace {

enum class RowKind { Parent, Folder, File, Drive, Other };

RowKind kindOf(const TFileEntry& e) {
    if (e.isParent()) {
        return RowKind::Parent;
    }
    if (e.IsDir) {
        return RowKind::Folder;
    }
    if (e.IsFile || e.IsLink || e.SymLink) {
        return RowKind::File;
    }
    return e.isDrive ? RowKind::Drive : RowKind::Other;
}

// A link to a folder is drawn with the link-folder image.
bool isLinkFolder(const TFileEntry& e) {
    return e.SymLink && !e.isDrive;
}

} // namespace

QString RowFormatter::caption(const TFileEntry& e) {
    switch (kindOf(e)) {
    case RowKind::Parent:
        return QStringLiteral("[..]");
    case RowKind::Folder:
    case RowKind::Drive:
        return QLatin1Char('[') + e.RealName + QLatin1Char(']');
    case RowKind::File:
        return e.extensionDot > 0 ? e.RealName.left(e.extensionDot) : e.RealName;
    case RowKind::Other:
        break;
    }
    return QString();
}

int RowFormatter::image(const TFileEntry& e) {
    switch (kindOf(e)) {
    case RowKind::Parent:
        return platform::IconList::ParentFolder;
    case RowKind::Folder:
        return isLinkFolder(e) ? platform::IconList::LinkFolder : e.ImageIndex;
    case RowKind::File:
    case RowKind::Drive:
        return e.ImageIndex;
    case RowKind::Other:
        break;
    }
    return 0;
}

bool RowFormatter::dimmed(const PanelState& panel, const TFileEntry& e) {
    return !e.isParent() && !e.ShellNameSpace && !panel.shellMode &&
           (e.attr & (platform::AttrHidden | platform::AttrSystem)) != 0;
}

QString RowFormatter::columnText(const PanelState& panel, const TFileEntry& e, int row,
                                 int column) {
    const RowKind kind = kindOf(e);
    switch (column) {
    case 0:
        return caption(e);
    case 1:
        return kind == RowKind::File ? e.extension() : QString();
    case 2:
        switch (kind) {
        case RowKind::Parent:
            return QStringLiteral("<DIR>");
        case RowKind::Folder:
            if (e.ItemIndex == row && e.folderSizeAsked()) {
                return e.sumsize == 0 ? QStringLiteral("0") : grouped(e.sumsize);
            }
            return isLinkFolder(e) ? QStringLiteral("<LNK>") : QStringLiteral("<DIR>");
        case RowKind::File:
            return e.SymLink && !e.IsFile ? QStringLiteral("<LNK>") : grouped(e.size);
        case RowKind::Drive:
            return grouped(e.size);
        case RowKind::Other:
            break;
        }
        return QString();
    case 3:
        return dateText(e.date_tim);
    case 4:
        if (kind == RowKind::Parent) {
            return QString();
        }
        return panel.shellMode ? QStringLiteral("-----") : attributeText(e.attr);
    default:
        return QString();
    }
}

RowText RowFormatter::format(const PanelState& panel, const TFileEntry& e, int row) {
    RowText r;
    r.caption = caption(e);
    for (int column = 1; column <= 4; ++column) {
        r.columns[column - 1] = columnText(panel, e, row, column);
    }
    r.image = image(e);
    r.dimmed = dimmed(panel, e);
    return r;
}

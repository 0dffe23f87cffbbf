#include "panels/rowformatter.h"

#include "platform/attributes.h"
#include "platform/iconlist.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {

const QLocale& numberLocale() {
    // The C locale writes no group separators; fall back to English grouping then.
    static const QLocale locale = [] {
        QLocale l = QLocale::system();
        if (l.language() == QLocale::C) {
            l = QLocale(QLocale::English, QLocale::UnitedStates);
        }
        l.setNumberOptions(QLocale::DefaultNumberOptions);
        return l;
    }();
    return locale;
}

} // namespace

QString RowFormatter::grouped(double value) {
    return numberLocale().toString(std::round(value), 'f', 0);
}

QString RowFormatter::groupedTwoDecimals(double value) {
    return numberLocale().toString(value, 'f', 2);
}

QString RowFormatter::dateText(std::int64_t ms) {
    if (ms < 0) {
        return QString();
    }
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy.MM.dd HH:mm"));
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

RowText RowFormatter::format(const PanelState& panel, const TFileEntry& e, int row) {
    RowText r;
    if (e.isParent()) {
        r.caption = QStringLiteral("[..]");
        r.image = platform::IconList::ParentFolder;
        r.columns[1] = QStringLiteral("<DIR>");
        r.columns[2] = dateText(e.date_tim);
        return r;
    }
    if (e.IsDir) {
        r.caption = QLatin1Char('[') + e.RealName + QLatin1Char(']');
        // A link to a folder is drawn with the link-folder image.
        const bool linkFolder = e.SymLink && !e.isDrive;
        r.image = linkFolder ? platform::IconList::LinkFolder : e.ImageIndex;
        if (e.ItemIndex == row && e.SpaceMegyomva) {
            r.columns[1] = e.sumsize == 0 ? QStringLiteral("0") : grouped(e.sumsize);
        } else {
            r.columns[1] = linkFolder ? QStringLiteral("<LNK>") : QStringLiteral("<DIR>");
        }
    } else if (e.IsFile || e.IsLink || e.SymLink) {
        r.caption = e.Description().isEmpty() ? e.RealName : e.Description();
        r.image = e.ImageIndex;
        r.columns[0] = e.kit;
        r.columns[1] = e.SymLink && !e.IsFile ? QStringLiteral("<LNK>") : grouped(e.size);
    } else if (e.isDrive) {
        r.caption = QLatin1Char('[') + e.RealName + QLatin1Char(']');
        r.image = e.ImageIndex;
        r.columns[1] = grouped(e.size);
    }
    r.columns[2] = dateText(e.date_tim);
    r.columns[3] = panel.shellMode ? QStringLiteral("-----") : attributeText(e.attr);
    r.dimmed = !e.ShellNameSpace && !panel.shellMode &&
               (e.attr & (platform::AttrHidden | platform::AttrSystem)) != 0;
    return r;
}

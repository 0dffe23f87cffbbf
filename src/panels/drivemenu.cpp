#include "panels/drivemenu.h"

#include "panels/drivelist.h"
#include "platform/texts.h"

namespace {

QString escaped(QString text) {
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

std::vector<DriveMenuItem> DriveMenu::items(const DriveList& drives, int shown,
                                            const platform::Texts& texts,
                                            const platform::ShellNamespace::SpaceLookup& space) {
    std::vector<DriveMenuItem> items;
    for (int i = 0; i < drives.count(); ++i) {
        const TalapDrivekFileEntry& e = drives.at(i);
        DriveMenuItem item;
        item.index = i;
        item.iconName = e.iconName;
        item.current = i == shown;
        const int number = int(items.size()) + 1;
        const QString mark =
            number <= 9 ? QStringLiteral("&%1  ").arg(number) : QStringLiteral("    ");
        if (drives.isDrive(i)) {
            item.caption = mark + escaped(e.rovidnev);
            if (e.szDisplayName != e.rovidnev) {
                item.caption += QStringLiteral("  ") + escaped(e.szDisplayName);
            }
            const std::optional<platform::SpaceInfo> known = space(e.hosszunev);
            if (known && known->totalBytes > 0) {
                item.caption += QStringLiteral("  (") +
                                texts.text("%1 free").arg(texts.size(known->freeBytes)) +
                                QLatin1Char(')');
            }
        } else {
            item.caption = mark + escaped(e.szDisplayName);
        }
        if (!items.empty()) {
            const bool wasDrive = drives.isDrive(items.back().index);
            item.separatorBefore =
                drives.isComputer(items.back().index) || (wasDrive && !drives.isDrive(i));
        }
        items.push_back(std::move(item));
    }
    return items;
}

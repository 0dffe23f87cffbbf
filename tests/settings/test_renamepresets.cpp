// The multi-rename presets: kept by name, and their section of the configuration file reads
// back in its order with every setting, whatever the masks and names hold.
#include "settings/inifile.h"
#include "settings/renamepresets.h"

#include <gtest/gtest.h>

TEST(RenamePresets, StoreReplacesByNameAndTheSectionReadsBack) {
    RenamePresets presets;
    RenameOptions photos;
    // The masks and patterns hold characters that are syntax in an INI file, such as =, ;, # and
    // square brackets, so a reader or writer that cut a value at one of them fails the comparison
    // further down.
    photos.nameMask = QStringLiteral("[YMD]_[C] = [N2-] ;#[[x]]");
    photos.extensionMask = QStringLiteral("[E]");
    photos.search = QStringLiteral("(\\d+)");
    photos.replace = QStringLiteral("n$1 ő");
    photos.regex = true;
    photos.caseSensitive = true;
    photos.caseChange = RenameCase::Title;
    photos.counterStart = -5;
    photos.counterStep = 10;
    photos.counterDigits = 4;
    EXPECT_EQ(presets.store(QStringLiteral("photos = [1]"), photos), 0);
    EXPECT_EQ(presets.store(QStringLiteral("plain"), RenameOptions()), 1);
    EXPECT_EQ(presets.store(QStringLiteral("  "), photos), -1);
    RenameOptions changed = photos;
    changed.caseChange = RenameCase::Lower;
    // Storing under a name already in use replaces that preset in place: index 0 comes back again
    // and the count stays 2.
    EXPECT_EQ(presets.store(QStringLiteral("photos = [1]"), changed), 0);
    EXPECT_EQ(presets.count(), 2);

    IniFile ini;
    presets.write(ini);
    IniFile read;
    read.parse(ini.serialize());
    EXPECT_EQ(RenamePresets::read(read), presets);

    presets.remove(0);
    // The target already holds two presets here, so writing the shorter list must also drop the
    // second one's keys.
    presets.write(read);
    IniFile again;
    again.parse(read.serialize());
    EXPECT_EQ(RenamePresets::read(again), presets);
    EXPECT_FALSE(again.serialize().contains("Name2"));

    RenamePresets empty;
    IniFile none;
    empty.write(none);
    EXPECT_FALSE(none.sectionExists(QStringLiteral("MultiRename")));
}

TEST(RenamePresets, ValuesOutOfRangeFallBack) {
    IniFile ini;
    // Case 9 falls back to Keep, 99 digits are cut to 20, the unreadable step becomes 1 and the
    // absent name mask becomes [N].
    ini.parse("[MultiRename]\nName1=odd\nCase1=9\nCounterDigits1=99\nCounterStep1=x\n");
    const RenamePresets presets = RenamePresets::read(ini);
    ASSERT_EQ(presets.count(), 1);
    const RenameOptions& o = presets.presets()[0].options;
    EXPECT_EQ(o.caseChange, RenameCase::Keep);
    EXPECT_EQ(o.counterDigits, 20);
    EXPECT_EQ(o.counterStep, 1);
    EXPECT_EQ(o.nameMask, QStringLiteral("[N]"));
}

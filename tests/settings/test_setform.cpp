/*
 * Runs the settings dialog against a fake host and scripted message boxes, then the font dialog by
 * itself. The fixture gives a test its own folder of language files, a host and, through open(), a
 * shown dialog. Tests prepare the host before open(), act through widgets or through
 * chooseEntry(), and then compare two ends: what reached the host (settings, font, counters,
 * applied styles) and what the dialog now displays. Where the host changes behind an open dialog,
 * a hide and show or panelsChanged() brings the dialog up to date.
 */
#include "settings/ui/fontdialog.h"
#include "settings/ui/setform.h"
#include "settings/ui/switchbutton.h"
#include "support/fakesettingshost.h"
#include "support/scripteddialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString DataFolder = QStringLiteral(TANDREL_TEST_DATA "/../../data");

class SetFormTest : public ::testing::Test {
protected:
    // The language files are copied to a temporary folder because one test deletes EN.lng; the
    // originals in the data folder must survive that.
    SetFormTest() {
        for (const QString& name : {QStringLiteral("EN.lng"), QStringLiteral("HUN.lng")}) {
            QFile::copy(DataFolder + u'/' + name, languages.path() + u'/' + name);
        }
        host.languageFolder = languages.path();
    }

    // The dialog as the main window shows it: created, then shown.
    TSetForm& open() {
        // A second call builds the new dialog before the assignment destroys the old one, and
        // references returned earlier then dangle; the loop over the language cases therefore
        // takes a fresh reference in each round.
        form = std::make_unique<TSetForm>(host, dialogs);
        form->show();
        QApplication::processEvents();
        return *form;
    }

    // Needs open() first, since form is null until then.
    QStringList sectionTexts() const {
        QStringList texts;
        for (int i = 0; i < form->sectionList()->count(); ++i) {
            texts << form->sectionList()->item(i)->text();
        }
        return texts;
    }

    // Delivers the key straight to the widget and returns once it has been handled. The event is
    // built by hand so that autoRepeat can be set, which tells a held key from separate presses.
    static void sendKey(QWidget* to, QEvent::Type type, int key, bool autoRepeat) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(to, &event);
    }

    QTemporaryDir languages;
    FakeSettingsHost host;
    platform::ScriptedDialogs dialogs;
    // Declared last so that it is destroyed first: the dialog was given host and dialogs when it
    // was built and must not outlive them.
    std::unique_ptr<TSetForm> form;
};

} // namespace

TEST_F(SetFormTest, TextsComeFromTheTableOrTheBuiltInHungarian) {
    struct Case {
        const char* file; // loaded before the dialog opens; nothing: no table
        bool english;
        QStringList sections;
        const char* caption;
        const char* on;
        const char* off;
        const char* confirm;
        const char* clearHistory;
    };
    const Case cases[] = {
        {nullptr,
         false,
         {"Megjelenés-Stílusok", "Betük ", "Nyelv", "Vegyes"},
         "Beállítások",
         "Igen",
         "Nem",
         "Kérjen megerősítést:",
         "Előzmények törlése"},
        {"HUN.lng",
         false,
         {"Megjelenés-Stílusok", "Betük ", "Nyelv", "Vegyes"},
         "Beállítások",
         "Igen",
         "Nem",
         "Kérjen megerősítést:",
         "Előzmények törlése"},
        {"EN.lng",
         true,
         {"Appearance - Styles", "Font", "Language", "Miscellaneous"},
         "Settings",
         "Yes",
         "No",
         "Ask for confirmation:",
         "Clear history"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The cases share one host, so the table loaded in the previous round has to go before the
        // next one; the case without a file depends on an empty table.
        host.table.clear();
        // The file name serves just as a yes or no; load() is given the folder and the english
        // flag instead.
        if (c.file) {
            ASSERT_TRUE(host.table.load(languages.path(), c.english));
        }
        // One switch on and one off let a single dialog show both the Yes and the No text.
        host.settings.confirmCopy = true;
        host.settings.confirmMove = false;
        TSetForm& dialog = open();
        EXPECT_EQ(sectionTexts(), c.sections);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(dialog.switchButton(TSetForm::ConfirmCopy)->text(), QString::fromUtf8(c.on));
        EXPECT_EQ(dialog.switchButton(TSetForm::ConfirmMove)->text(), QString::fromUtf8(c.off));
        EXPECT_EQ(dialog.confirmFrame()->title(), QString::fromUtf8(c.confirm));
        EXPECT_EQ(dialog.clearHistoryButton()->text(), QString::fromUtf8(c.clearHistory));
    }
}

TEST_F(SetFormTest, EachSectionShowsItsOwnPage) {
    TSetForm& dialog = open();
    struct Case {
        TSetForm::Section section;
        bool list, languages, fonts, misc;
    };
    // Styles and Language share one list widget, so its visibility alone cannot tell them apart;
    // languageMode() does, and it is checked only while the list is expected to show.
    const Case cases[] = {{TSetForm::Styles, true, false, false, false},
                          {TSetForm::Fonts, false, false, true, false},
                          {TSetForm::Language, true, true, false, false},
                          {TSetForm::Miscellaneous, false, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.section));
        dialog.sectionList()->setCurrentRow(c.section);
        EXPECT_EQ(dialog.sharedList()->isVisible(), c.list);
        if (c.list) {
            EXPECT_EQ(dialog.languageMode(), c.languages);
        }
        EXPECT_EQ(dialog.fontsPanel()->isVisible(), c.fonts);
        EXPECT_EQ(dialog.miscPanel()->isVisible(), c.misc);
        EXPECT_EQ(dialog.confirmFrame()->isVisible(), c.misc);
    }
    dialog.sectionList()->setCurrentRow(TSetForm::Styles);
    // The forty styles, then the desktop's own look.
    EXPECT_EQ(dialog.sharedList()->count(), 41);
    EXPECT_EQ(dialog.sharedList()->item(32)->text(), " Tablet Dark ");
    EXPECT_EQ(dialog.sharedList()->item(40)->text(), " The desktop's own look ");
    // Row and style index are the same number; 12 is the style the fake host starts with.
    EXPECT_EQ(dialog.sharedList()->currentRow(), 12);
    dialog.sectionList()->setCurrentRow(TSetForm::Language);
    ASSERT_EQ(dialog.sharedList()->count(), 2);
    EXPECT_EQ(dialog.sharedList()->item(0)->text(), "Magyar");
}

TEST_F(SetFormTest, SwitchesStoreTheirStateAtOnce) {
    TSetForm& dialog = open();
    dialog.sectionList()->setCurrentRow(TSetForm::Miscellaneous);
    // The order must match TSetForm::Switch, because position i pairs a button with its field. A
    // new switch needs its field here too, or the loop up to SwitchCount reads past the array.
    bool AppConfig::*const fields[] = {&AppConfig::confirmCopy,   &AppConfig::confirmMove,
                                       &AppConfig::confirmDelete, &AppConfig::threadCopy,
                                       &AppConfig::threadMove,    &AppConfig::threadDelete};
    for (int i = 0; i < TSetForm::SwitchCount; ++i) {
        SCOPED_TRACE(i);
        SwitchButton* button = dialog.switchButton(TSetForm::Switch(i));
        ASSERT_TRUE(host.settings.*fields[i]);
        EXPECT_EQ(button->text(), "Igen");
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(host.settings.*fields[i]);
        EXPECT_EQ(button->text(), "Nem");
        // The keyboard works the same way.
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_TRUE(host.settings.*fields[i]);
    }
    // The setting changes without the dialog knowing; showing it again must read the value afresh.
    host.settings.confirmDelete = false;
    dialog.hide();
    dialog.show();
    EXPECT_FALSE(dialog.switchButton(TSetForm::ConfirmDelete)->isChecked());
    EXPECT_EQ(dialog.switchButton(TSetForm::ConfirmDelete)->text(), "Nem");
}

TEST_F(SetFormTest, AClickOnAStyleAppliesItAndMakesItCurrent) {
    TSetForm& dialog = open();
    QListWidget* list = dialog.sharedList();
    // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
    // list. From row 12, two rows further is style 14.
    const QRect item = list->visualItemRect(list->item(list->currentRow() + 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(host.appliedStyles, std::vector<int>{14});
    EXPECT_EQ(host.settings.style, 14);
    EXPECT_TRUE(dialog.styleOrFontChanged());
}

TEST_F(SetFormTest, AHeldArrowKeyAppliesOnlyTheStyleWhereItStops) {
    host.settings.style = 0;
    TSetForm& dialog = open();
    QListWidget* list = dialog.sharedList();
    list->setFocus();
    ASSERT_EQ(list->currentRow(), 0);
    // The first press, then the repeats of the held key, then its release on the fifth entry.
    sendKey(list, QEvent::KeyPress, Qt::Key_Down, false);
    // Each repeat arrives as a release and a press, both marked autoRepeat. The first press moves
    // to row 1 and three repeats move to row 4; treating a repeated release as the real one would
    // apply styles 1, 2 and 3 on the way.
    for (int i = 0; i < 3; ++i) {
        sendKey(list, QEvent::KeyRelease, Qt::Key_Down, true);
        sendKey(list, QEvent::KeyPress, Qt::Key_Down, true);
    }
    EXPECT_TRUE(host.appliedStyles.empty());
    sendKey(list, QEvent::KeyRelease, Qt::Key_Down, false);
    EXPECT_EQ(list->currentRow(), 4);
    EXPECT_EQ(host.appliedStyles, std::vector<int>{4});
    EXPECT_EQ(host.settings.style, 4);
    // A key that does not move the selection applies nothing.
    sendKey(list, QEvent::KeyPress, Qt::Key_Shift, false);
    sendKey(list, QEvent::KeyRelease, Qt::Key_Shift, false);
    EXPECT_EQ(host.appliedStyles.size(), 1u);
}

TEST_F(SetFormTest, StylesWaitWhileAPanelIsBusy) {
    host.ready = false;
    TSetForm& dialog = open();
    EXPECT_FALSE(dialog.sharedList()->isVisible());
    // chooseEntry() is called directly because the hidden list cannot be clicked; the host's
    // readiness must stop the choice here as well, leaving style 12 in place.
    dialog.chooseEntry(3);
    EXPECT_TRUE(host.appliedStyles.empty());
    EXPECT_EQ(host.settings.style, 12);
    // The last read ends: the list shows and takes choices.
    host.ready = true;
    dialog.panelsChanged();
    EXPECT_TRUE(dialog.sharedList()->isVisible());
    dialog.chooseEntry(3);
    EXPECT_EQ(host.appliedStyles, std::vector<int>{3});
}

TEST_F(SetFormTest, ChoosingALanguageRelabelsTheDialog) {
    host.settings.english = false;
    ASSERT_TRUE(host.table.load(languages.path(), false));
    TSetForm& dialog = open();
    dialog.sectionList()->setCurrentRow(TSetForm::Language);
    dialog.chooseEntry(1);
    EXPECT_TRUE(host.settings.english);
    // One choice causes one load; filling the dialog with the new texts must not set off another.
    EXPECT_EQ(host.languageLoads, 1);
    EXPECT_EQ(sectionTexts().value(0), "Appearance - Styles");
    EXPECT_EQ(dialog.windowTitle(), "Settings");
    EXPECT_EQ(dialog.sharedList()->item(1)->text(), "English");
    EXPECT_EQ(dialog.sharedList()->currentRow(), 1);
    EXPECT_TRUE(dialogs.calls.empty());
    // Enter on the first entry goes back to Hungarian.
    dialog.sharedList()->setCurrentRow(0);
    QTest::keyClick(dialog.sharedList(), Qt::Key_Return);
    EXPECT_FALSE(host.settings.english);
    EXPECT_EQ(sectionTexts().value(3), "Vegyes");
}

TEST_F(SetFormTest, ALanguageFileThatVanishedLeavesTheBuiltInTextsAndSaysWhy) {
    host.settings.english = false;
    ASSERT_TRUE(host.table.load(languages.path(), false));
    TSetForm& dialog = open();
    dialog.sectionList()->setCurrentRow(TSetForm::Language);
    // The file goes after the dialog has listed it, so entry 1 can still be chosen and the failure
    // happens in the load itself.
    ASSERT_TRUE(QFile::remove(languages.path() + "/EN.lng"));
    dialog.chooseEntry(1);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Warning);
    // The message puts the file name first, then a carriage return as line break, then the
    // system's reason.
    EXPECT_TRUE(dialogs.last().text.startsWith("EN.lng\r")) << dialogs.last().text.toStdString();
    EXPECT_TRUE(dialogs.last().text.contains("No such file")) << dialogs.last().text.toStdString();
    // The choice stands; the texts are the built-in ones, and the dialog stays open.
    EXPECT_TRUE(host.settings.english);
    EXPECT_EQ(sectionTexts().value(0), "Megjelenés-Stílusok");
    EXPECT_EQ(dialog.sharedList()->item(1)->text(), "English");
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SetFormTest, FontsApplyAtOnceAndOkKeepsTheChoice) {
    TSetForm& dialog = open();
    QFont applied(QStringLiteral("DejaVu Sans Mono"), 12);
    QFont chosen(QStringLiteral("DejaVu Serif"), 14);
    QFont preset;
    // The lambda stands in for the modal font dialog: calling apply() plays the Apply button,
    // returning a font plays OK, and an empty optional plays Cancel. The checks inside it run
    // while the choice is still open, so they prove that Apply takes effect before OK.
    dialog.setFontChooser(
        [&](const QFont& initial, const std::function<void(const QFont&)>& apply) {
            preset = initial;
            apply(applied);
            EXPECT_EQ(host.font, applied);
            EXPECT_EQ(dialog.sampleLabel()->font(), applied);
            return std::optional<QFont>(chosen);
        });
    dialog.sectionList()->setCurrentRow(TSetForm::Fonts);
    QTest::mouseClick(dialog.fontButton(), Qt::LeftButton);
    EXPECT_EQ(preset.family(), "DejaVu Sans");
    EXPECT_EQ(host.font, chosen);
    EXPECT_EQ(dialog.sampleLabel()->font(), chosen);
    EXPECT_EQ(dialog.fontsFrame()->font(), chosen);
    EXPECT_TRUE(dialog.styleOrFontChanged());
    EXPECT_EQ(dialog.sampleLabel()->text(), TSetForm::sampleText());

    // Cancel without Apply changes nothing.
    host.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    dialog.setFontChooser([](const QFont&, const std::function<void(const QFont&)>&) {
        return std::optional<QFont>();
    });
    // The flag is still set from the first choice; showing the dialog again clears it, so the last
    // check can tell that Cancel left it alone.
    dialog.hide();
    dialog.show();
    EXPECT_FALSE(dialog.styleOrFontChanged());
    dialog.changeFont();
    EXPECT_EQ(host.font, QFont(QStringLiteral("DejaVu Sans"), 9));
    EXPECT_FALSE(dialog.styleOrFontChanged());
}

TEST_F(SetFormTest, ClearButtonsReachTheHost) {
    TSetForm& dialog = open();
    dialog.sectionList()->setCurrentRow(TSetForm::Miscellaneous);
    QTest::mouseClick(dialog.clearFiltersButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.clearHistoryButton(), Qt::LeftButton);
    EXPECT_EQ(host.filterClears, 1);
    EXPECT_EQ(host.historyClears, 1);
}

TEST(FontDialog, OffersSizesSixToSixteenAndAppliesWithoutClosing) {
    QFont initial(QStringLiteral("DejaVu Sans"), 11);
    initial.setItalic(true);
    FontDialog dialog(initial, true);
    QStringList sizes;
    for (int i = 0; i < dialog.sizeList()->count(); ++i) {
        sizes << dialog.sizeList()->item(i)->text();
    }
    EXPECT_EQ(sizes.join(' '), "6 7 8 9 10 11 12 13 14 15 16");
    EXPECT_EQ(dialog.chosenFont().pointSize(), 11);
    EXPECT_TRUE(dialog.chosenFont().italic());

    QSignalSpy applied(&dialog, &FontDialog::applied);
    dialog.show();
    // Sizes start at 6, so row 8 is 6 + 8 = 14 points.
    dialog.sizeList()->setCurrentRow(8);
    dialog.boldBox()->setChecked(true);
    dialog.underlineBox()->setChecked(true);
    QTest::mouseClick(dialog.buttons()->button(QDialogButtonBox::Apply), Qt::LeftButton);
    ASSERT_EQ(applied.size(), 1);
    const QFont font = applied.front().front().value<QFont>();
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.strikeOut());
    EXPECT_TRUE(dialog.isVisible());
}

TEST(FontDialog, KeepsAMissingFamilyAndClampsOddSizes) {
    // Sizes are forced into the list's range of 6 to 16: 3 becomes 6 and 20 becomes 16, while 16
    // stays. Without a point size the dialog takes 9.
    struct Case {
        int size;
        int shown;
    };
    // A size of -1: a font sized in pixels, which has no point size.
    for (const Case c : {Case{-1, 9}, Case{3, 6}, Case{20, 16}, Case{16, 16}}) {
        QFont initial(QStringLiteral("No Such Family Anywhere"));
        if (c.size > 0) {
            initial.setPointSize(c.size);
        } else {
            initial.setPixelSize(14);
        }
        FontDialog dialog(initial, false);
        EXPECT_EQ(dialog.chosenFont().pointSize(), c.shown) << c.size;
        // The box shows some installed family; the stored one stays until another is picked.
        EXPECT_EQ(dialog.chosenFont().family(), "No Such Family Anywhere");
    }
    FontDialog dialog(QFont(QStringLiteral("No Such Family Anywhere"), 9), false);
    // Picking a family in the box is what replaces the stored missing name.
    dialog.familyBox()->setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
    EXPECT_EQ(dialog.chosenFont().family(), "DejaVu Serif");
}

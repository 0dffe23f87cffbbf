#include "mainformfixture.h"

#include "app/settingscommands.h"
#include "fileops/filecommands.h"
#include "panels/ui/panelchrome.h"
#include "settings/inifile.h"
#include "settings/styletable.h"
#include "settings/ui/setform.h"
#include "settings/ui/styleengine.h"
#include "settings/ui/switchbutton.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

class SettingsCommandsTest : public MainFormFixture {
protected:
    SettingsCommandsTest() {
        addVolume("/");
        makeTree({"left/sub/", "right/", "left/a.txt", "left/b.log", "right/r.txt"});
        leftFolder = path("left");
        rightFolder = path("right");
    }

    // The settings as the next start reads them.
    IniFile stored() const {
        IniFile ini;
        EXPECT_EQ(ini.load(ConfigFile::configFilePath()), IniFile::LoadStatus::Loaded);
        return ini;
    }

    static TSetForm* openSettings(MainForm& form) {
        form.settingsAction->trigger();
        QCoreApplication::processEvents();
        return form.settingsCommands()->dialog();
    }
};

TEST_F(SettingsCommandsTest, TheDialogExistsHiddenFromTheStartAndTheMenuShowsIt) {
    writeConfig();
    auto form = startForm();
    TSetForm* dialog = form->settingsCommands()->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(openSettings(*form), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    dialog->accept();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SettingsCommandsTest, MonitorsStopWhileTheDialogIsOpen) {
    writeConfig();
    auto form = startForm();
    PanelChrome* chromes[] = {form->chrome(form->leftPanel()), form->chrome(form->rightPanel())};
    for (PanelChrome* chrome : chromes) {
        ASSERT_TRUE(chrome->changeWatch().isWatching());
    }
    TSetForm* dialog = openSettings(*form);
    EXPECT_TRUE(form->settingsCommands()->isOpen());
    for (PanelChrome* chrome : chromes) {
        EXPECT_FALSE(chrome->changeWatch().isWatching());
    }
    // Deferred refreshes wait: a change marked meanwhile is not read on activation.
    form->leftPanel()->panel().state().changed = true;
    makeTree({"left/new.txt"});
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    settle(*form);
    EXPECT_LT(rowOf(form->leftPanel(), "new.txt"), 0);
    dialog->accept();
    EXPECT_FALSE(form->settingsCommands()->isOpen());
    for (PanelChrome* chrome : chromes) {
        EXPECT_TRUE(chrome->changeWatch().isWatching());
    }
    // Closing the dialog catches up.
    settle(*form);
    EXPECT_GE(rowOf(form->leftPanel(), "new.txt"), 0);
}

TEST_F(SettingsCommandsTest, DeleteWithoutConfirmationSurvivesARestart) {
    writeConfig();
    auto form = startForm();
    TSetForm* dialog = openSettings(*form);
    dialog->sectionList()->setCurrentRow(TSetForm::Miscellaneous);
    QTest::mouseClick(dialog->switchButton(TSetForm::ConfirmDelete), Qt::LeftButton);
    QTest::mouseClick(dialog->switchButton(TSetForm::ThreadDelete), Qt::LeftButton);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_FALSE(form->config().confirmDelete);

    form->setActivePanel(form->leftPanel());
    form->leftPanel()->selectRow(rowOf(form->leftPanel(), "a.txt"));
    dialogs.clear();
    form->deleteAction->trigger();
    settle(*form);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.messages().join("|").toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("left/a.txt")));

    form.reset();
    EXPECT_EQ(stored().readInt("Vegyes", "TorlesMegerositese", 1), 0);
    EXPECT_EQ(stored().readInt("MultiThread", "MultiThreadDelete", 1), 0);
    auto again = startForm();
    EXPECT_FALSE(again->config().confirmDelete);
    EXPECT_TRUE(again->config().confirmCopy);
}

TEST_F(SettingsCommandsTest, ALanguageChoiceRelabelsTheWholeWindowAtOnce) {
    writeConfig();
    auto form = startForm();
    const auto firstMenu = [&] { return form->menuBar()->actions().value(0)->text().remove('&'); };
    ASSERT_EQ(firstMenu(), "File");
    TSetForm* dialog = openSettings(*form);
    dialog->sectionList()->setCurrentRow(TSetForm::Language);
    dialog->chooseEntry(0);
    EXPECT_FALSE(form->config().english);
    EXPECT_EQ(firstMenu(), "Fájl");
    EXPECT_EQ(form->copyAction->text(), "F5 Másolás");
    EXPECT_TRUE(form->leftPanel()->statusLabel()->text().contains("fájl"))
        << form->leftPanel()->statusLabel()->text().toStdString();
    EXPECT_EQ(dialog->sectionList()->item(0)->text(), "Megjelenés-Stílusok");
    dialog->chooseEntry(1);
    EXPECT_EQ(firstMenu(), "File");
    EXPECT_EQ(dialog->windowTitle(), "Settings");
    dialog->accept();
    form.reset();
    EXPECT_EQ(stored().readInt("lang", "type", 0), 1);
}

TEST_F(SettingsCommandsTest, ClearFiltersLeavesTheStarAloneAndListsEverythingAgain) {
    writeConfig("[FILTER]\n*.txt=0\n*.log=1\n");
    auto form = startForm();
    PanelWidget* left = form->leftPanel();
    ASSERT_EQ(left->filterBox()->count(), 3); // "*" comes first
    left->panel().applyFilter("*.txt");
    settle(*form);
    ASSERT_LT(rowOf(left, "b.log"), 0);
    form->chrome(left)->history().restore({path("left") + "/", path("right") + "/"});

    TSetForm* dialog = openSettings(*form);
    dialog->sectionList()->setCurrentRow(TSetForm::Miscellaneous);
    QTest::mouseClick(dialog->clearFiltersButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->clearHistoryButton(), Qt::LeftButton);
    for (PanelWidget* w : {form->leftPanel(), form->rightPanel()}) {
        ASSERT_EQ(w->filterBox()->count(), 1);
        EXPECT_EQ(w->filterBox()->itemText(0), "*");
        EXPECT_EQ(w->filterBox()->currentText(), "*");
        EXPECT_TRUE(form->chrome(w)->history().entries().isEmpty());
    }
    dialog->accept();
    settle(*form);
    EXPECT_GE(rowOf(left, "b.log"), 0);
    EXPECT_EQ(left->panel().state().filter, "*");
}

TEST_F(SettingsCommandsTest, ChoosingAStyleSetsItEverywhereAndKeepsItForTheNextStart) {
    writeConfig();
    auto form = startForm();
    TSetForm* dialog = openSettings(*form);
    dialog->sectionList()->setCurrentRow(TSetForm::Styles);
    // " Tablet Dark " sets the style named TabletDark, with white drive-box text.
    dialog->chooseEntry(32);
    EXPECT_EQ(StyleEngine::current(), 32);
    EXPECT_EQ(StyleTable::name(32), "TabletDark");
    EXPECT_EQ(form->leftPanel()->pathBox()->palette().color(QPalette::ButtonText), Qt::white);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgb() & 0xFFFFFF,
              StyleTable::at(32)->colors.window);
    dialog->chooseEntry(16);
    EXPECT_EQ(form->rightPanel()->pathBox()->palette().color(QPalette::ButtonText), Qt::black);
    dialog->accept();
    form.reset();
    EXPECT_EQ(stored().readInt("MainForm", "Styles", -9), 16);
    EXPECT_EQ(stored().readInt("cbColor", "cbColor", -9), 0);
}

TEST_F(SettingsCommandsTest, TheFontsPageTakesTheColoursOfEachStyleChosen) {
    writeConfig();
    auto form = startForm();
    TSetForm* dialog = openSettings(*form);
    dialog->sectionList()->setCurrentRow(TSetForm::Styles);
    for (const int style : {32, 16, 32}) {
        SCOPED_TRACE(style);
        dialog->chooseEntry(style);
        dialog->sectionList()->setCurrentRow(TSetForm::Fonts);
        QCoreApplication::processEvents();
        const QColor base = QColor::fromRgb(StyleTable::at(style)->colors.base);
        const QColor text = QColor::fromRgb(StyleTable::at(style)->colors.text);
        ASSERT_EQ(form->leftPanel()->list()->palette().color(QPalette::Base).rgb(), base.rgb());
        // The page looks like the lists: their ground, their text, in the sample too.
        EXPECT_EQ(dialog->fontsPanel()->palette().color(QPalette::Window).rgb(), base.rgb());
        EXPECT_EQ(dialog->fontsPanel()->palette().color(QPalette::WindowText).rgb(), text.rgb());
        EXPECT_EQ(dialog->fontsFrame()->palette().color(QPalette::WindowText).rgb(), text.rgb());
        EXPECT_EQ(dialog->sampleLabel()->palette().color(QPalette::Base).rgb(), base.rgb());
        EXPECT_EQ(dialog->sampleLabel()->palette().color(QPalette::Text).rgb(), text.rgb());
        dialog->sectionList()->setCurrentRow(TSetForm::Styles);
    }
    dialog->accept();
}

TEST_F(SettingsCommandsTest, StoredStyleIndexesAtStart) {
    constexpr int kept = 100; // the style in force before the start stays
    struct Case {
        const char* value;
        int applied;    // the style in force after the start
        int written;    // Styles at the next exit
        int driveColor; // cbColor at the next exit
    };
    // The desktop's look (-1) gives the drive boxes its button text colour, black offscreen.
    const Case cases[] = {
        {"12", 12, 12, 16777215},  {"39", 39, 39, 16777215}, {"18", 18, 18, 0},
        {"40", kept, 0, 16777215}, {"-1", -1, -1, 0},        {"-2", kept, -2, 16777215},
        {"abc", 12, 12, 16777215},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        StyleEngine::apply(5);
        writeConfig(QStringLiteral("[MainForm]\nStyles=%1\n").arg(QLatin1String(c.value)));
        auto form = startForm();
        EXPECT_EQ(StyleEngine::current(), c.applied == kept ? 5 : c.applied);
        form.reset();
        EXPECT_EQ(stored().readInt("MainForm", "Styles", -9), c.written);
        EXPECT_EQ(stored().readInt("cbColor", "cbColor", -9), c.driveColor);
    }
}

TEST_F(SettingsCommandsTest, AMissingFontFallsBackButStaysStoredAsItWas) {
    writeConfig("[OrlaFont]\nName=No Such Family Anywhere\nSize=0\nCharSet=238\n");
    auto form = startForm();
    const QFont font = form->leftPanel()->list()->font();
    EXPECT_EQ(font.pointSize(), 9);
    // The list draws with an installed family.
    EXPECT_FALSE(QFontInfo(font).family().isEmpty());
    EXPECT_NE(QFontInfo(font).family(), "No Such Family Anywhere");
    form.reset();
    const IniFile ini = stored();
    EXPECT_EQ(ini.readString("OrlaFont", "Name", ""), "No Such Family Anywhere");
    EXPECT_EQ(ini.readInt("OrlaFont", "Size", -9), 9);
    EXPECT_EQ(ini.readInt("OrlaFont", "CharSet", -9), 238);
}

TEST_F(SettingsCommandsTest, AFontChosenInTheDialogReachesBothListsAndTheFile) {
    writeConfig();
    auto form = startForm();
    TSetForm* dialog = openSettings(*form);
    QFont applied(QStringLiteral("DejaVu Sans Mono"), 13);
    QFont chosen(QStringLiteral("DejaVu Serif"), 11);
    chosen.setBold(true);
    chosen.setUnderline(true);
    dialog->setFontChooser([&](const QFont&, const std::function<void(const QFont&)>& apply) {
        apply(applied);
        EXPECT_EQ(form->rightPanel()->list()->font(), applied);
        return std::optional<QFont>(chosen);
    });
    dialog->changeFont();
    dialog->accept();
    for (PanelWidget* w : {form->leftPanel(), form->rightPanel()}) {
        EXPECT_EQ(w->list()->font(), chosen);
    }
    form.reset();
    const IniFile ini = stored();
    EXPECT_EQ(ini.readString("OrlaFont", "Name", ""), "DejaVu Serif");
    EXPECT_EQ(ini.readInt("OrlaFont", "Size", -9), 11);
    EXPECT_EQ(ini.readInt("OrlaFont", "Style", -9), 1 | 4);
}

TEST_F(SettingsCommandsTest, StartFoldersWinOverTheStoredOnes) {
    makeTree({"one/", "two/", "two/x.txt"});
    writeConfig();
    struct Case {
        QStringList folders;
        QString left, right;
    };
    const Case cases[] = {
        {{path("one"), path("two")}, path("one"), path("two")},
        {{path("one")}, path("one"), path("right")},
        {{path("missing"), path("two")}, path("left"), path("two")},
        {{QString(), path("two")}, path("left"), path("two")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folders.join(',').toStdString());
        {
            MainForm form(MainFormServices{volumes, dialogs, launcher}, nullptr, c.folders);
            form.show();
            settle(form);
            EXPECT_EQ(form.leftPanel()->panel().state().folder, c.left + "/");
            EXPECT_EQ(form.rightPanel()->panel().state().folder, c.right + "/");
        }
        // The next start reads the stored folders again.
        writeConfig();
    }
}

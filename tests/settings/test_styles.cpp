/*
 * Follows the colour styles from their table to the pixels on screen. The first tests compare
 * StyleTable with a second copy of its rows and check the palettes with the Contrast formulas; the
 * next ones draw single controls and compare them with the theme's colours or with plain Fusion;
 * the last ones render whole windows and icons and measure the contrast found in the pictures.
 * StyleEngine::apply() changes the style and palette of the whole application, so the drawing
 * tests apply the look they need first.
 */
#include "stylescene.h"

#include "app/mainform.h"
#include "app/settingscommands.h"
#include "settings/configfile.h"
#include "settings/contrast.h"
#include "settings/styletable.h"
#include "settings/ui/setform.h"
#include "settings/ui/styleengine.h"
#include "settings/ui/themestyle.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One expected row. Its position is the style index, the number the configuration keeps in style,
// so moving a row would give a stored setting a different look. Caption and name are separate
// because they differ: the list shows " Tablet Dark " for "TabletDark".
struct Entry {
    const char* caption;
    const char* name;
    bool whiteText;
};

// The fixed style table: index, list caption, style name and drive-box text colour.
const Entry table[StyleTable::Count] = {
    {" Amakrits ", "Amakrits", true},
    {" Amethyst Kamri ", "Amethyst Kamri", false},
    {" Aqua Graphite ", "Aqua Graphite", true},
    {" Aqua Light Slate ", "Aqua Light Slate", false},
    {" Auric ", "Auric", true},
    {" Carbon ", "Carbon", true},
    {" Charcoal Dark Slate ", "Charcoal Dark Slate", true},
    {" Cobalt XEMedia ", "Cobalt XEMedia", true},
    {" Cyan Dusk ", "Cyan Dusk", false},
    {" Cyan Night ", "Cyan Night", false},
    {" Emerald Light Slate ", "Emerald Light Slate", false},
    {" Glossy ", "Glossy", true},
    {" Glow ", "Glow", true},
    {" Golden Graphite ", "Golden Graphite", true},
    {" Iceberg Classico ", "Iceberg Classico", false},
    {" Lavender Classico ", "Lavender Classico", false},
    {" Light ", "Light", false},
    {" Luna ", "Luna", false},
    {" Metropolis UI Black ", "Metropolis UI Black", false},
    {" Metropolis UI Blue ", "Metropolis UI Blue", false},
    {" Metropolis UI Dark ", "Metropolis UI Dark", false},
    {" Metropolis UI Green ", "Metropolis UI Green", false},
    {" Obsidian ", "Obsidian", false},
    {" Onyx Blue ", "Onyx Blue", true},
    {" Radiant ", "Radiant", false},
    {" Ruby Graphite ", "Ruby Graphite", true},
    {" Sapphire Kamri ", "Sapphire Kamri", false},
    {" Silver ", "Silver", false},
    {" Sky ", "Sky", false},
    {" Slate Classico ", "Slate Classico", false},
    {" Smokey Quartz Kamri ", "Smokey Quartz Kamri", false},
    {" Tablet Light ", "Tablet Light", false},
    {" Tablet Dark ", "TabletDark", true},
    {" Turquoise Gray ", "Turquoise Gray", false},
    {" Windows10 ", "Windows10", false},
    {" Windows10 Blue ", "Windows10 Blue", false},
    {" Windows10 Dark ", "Windows10 Dark", true},
    {" Windows10 Green ", "Windows10 Green", false},
    {" Windows10 Purple ", "Windows10 Purple", false},
    {" Windows10 SlateGray", "Windows10 SlateGray", true},
};

// Black and white text have equal contrast where (L + 0.05) squared is 1.05 * 0.05, at a luminance
// of about 0.179. Below 0.18 a colour therefore counts as dark, as white text reads better on it.
bool isDark(std::uint32_t rgb) {
    return Contrast::luminance(rgb) < 0.18;
}

} // namespace

TEST(StyleTable, KeepsTheFortyEntriesInTheirPlaces) {
    for (int i = 0; i < StyleTable::Count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(StyleTable::caption(i), QLatin1String(table[i].caption));
        EXPECT_EQ(StyleTable::name(i), QLatin1String(table[i].name));
        EXPECT_EQ(StyleTable::at(i)->driveBoxText,
                  table[i].whiteText ? VisualStyle::White : VisualStyle::Black);
        // Looking up the name must lead back to the same index, which also proves that no two
        // styles share a name.
        EXPECT_EQ(StyleTable::indexOf(QLatin1String(table[i].name)), i);
    }
    EXPECT_EQ(StyleTable::name(StyleTable::GlowIndex), "Glow");
    // One below the range, the first index past the fortieth and a far one: lookups outside the
    // table give a null pointer or an empty name, so callers of at() have to check.
    for (const int outside : {-1, 40, 1000}) {
        EXPECT_EQ(StyleTable::at(outside), nullptr) << outside;
        EXPECT_TRUE(StyleTable::name(outside).isEmpty());
    }
    // The caption of "TabletDark" has a blank the name lacks; names are exact.
    EXPECT_EQ(StyleTable::indexOf("Tablet Dark"), -1);
    EXPECT_EQ(StyleTable::indexOf("glow"), -1);
    // windowsColor() swaps red and blue to get the Windows order 0x00BBGGRR. White and black look
    // the same either way; 0x123456 becoming 0x563412 is what shows the swap.
    EXPECT_EQ(StyleTable::windowsColor(VisualStyle::White), 16777215);
    EXPECT_EQ(StyleTable::windowsColor(VisualStyle::Black), 0);
    EXPECT_EQ(StyleTable::windowsColor(0x123456), 0x563412);
}

TEST(StyleTable, ThemesLookLikeTheirNames) {
    struct Case {
        const char* name;
        bool dark;
    };
    const Case cases[] = {{"Carbon", true},         {"Glow", true},     {"TabletDark", true},
                          {"Windows10 Dark", true}, {"Obsidian", true}, {"Light", false},
                          {"Windows10", false},     {"Sky", false},     {"Silver", false}};
    for (const Case& c : cases) {
        const VisualStyle* style = StyleTable::at(StyleTable::indexOf(QLatin1String(c.name)));
        ASSERT_NE(style, nullptr) << c.name;
        EXPECT_EQ(isDark(style->colors.window), c.dark) << c.name;
        EXPECT_EQ(isDark(style->colors.base), c.dark) << c.name;
    }
    // Splits 0xRRGGBB into red, green and blue at positions 0, 1 and 2, the numbers the hue table
    // uses.
    const auto channels = [](std::uint32_t rgb) {
        return std::array<int, 3>{int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF};
    };
    // The hue the name promises is the accent's strongest channel.
    const std::pair<const char*, int> hues[] = {
        {"Emerald Light Slate", 1}, {"Ruby Graphite", 0},  {"Sky", 2},
        {"Windows10 Green", 1},     {"Cobalt XEMedia", 2}, {"Metropolis UI Green", 1}};
    for (const auto& [name, channel] : hues) {
        const auto rgb = channels(StyleTable::at(StyleTable::indexOf(name))->colors.highlight);
        // max_element returns the first of equal maxima, so a tie counts for the lower channel:
        // with green and blue equally strong the result is 1, and Sky would fail.
        EXPECT_EQ(std::max_element(rgb.begin(), rgb.end()) - rgb.begin(), channel) << name;
    }
    // Sky is a light blue: blue window, the blue channel leading.
    const auto sky = channels(StyleTable::at(StyleTable::indexOf("Sky"))->colors.window);
    EXPECT_GT(sky[2], sky[0]);
}

TEST(StyleTable, PalettesMeetTheContrastRules) {
    for (int i = 0; i < StyleTable::Count; ++i) {
        const VisualStyle& s = *StyleTable::at(i);
        const ThemeColors& c = s.colors;
        SCOPED_TRACE(s.name);
        struct Pair {
            const char* what;
            std::uint32_t text, background;
            double needed;
        };
        // Each row is a text colour, a background it is drawn on and the ratio it must reach.
        // Disabled text has its own limit, and disabledWindowText is tested on both window and
        // button because it serves both. The drive box takes its text from the style and its
        // background from the palette colours.
        const Pair pairs[] = {
            {"text", c.text, c.base, Contrast::Text},
            {"alternate rows", c.text, c.alternateBase, Contrast::Text},
            {"window text", c.windowText, c.window, Contrast::Text},
            {"button text", c.buttonText, c.button, Contrast::Text},
            {"selected text", c.highlightedText, c.highlight, Contrast::Text},
            {"tool tip", c.toolTipText, c.toolTipBase, Contrast::Text},
            {"link", c.link, c.base, Contrast::Text},
            {"menu bar", c.menuBarText, c.menuBar, Contrast::Text},
            {"drive box", s.driveBoxText, c.driveBox, Contrast::Text},
            {"disabled text", c.disabledText, c.base, Contrast::DisabledText},
            {"disabled on window", c.disabledWindowText, c.window, Contrast::DisabledText},
            {"disabled on button", c.disabledWindowText, c.button, Contrast::DisabledText},
        };
        for (const Pair& p : pairs) {
            EXPECT_GE(Contrast::ratio(p.text, p.background), p.needed) << p.what;
        }
    }
}

TEST(Contrast, FollowsTheWcagFormula) {
    // (1 + 0.05) / (0 + 0.05) = 21 is the largest ratio there is, and swapping the two colours
    // must not change it.
    EXPECT_NEAR(Contrast::ratio(0x000000, 0xFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(Contrast::ratio(0xFFFFFF, 0x000000), 21.0, 1e-9);
    EXPECT_NEAR(Contrast::ratio(0x777777, 0x777777), 1.0, 1e-9);
    // Known pairs: #767676 on white is the lightest grey that passes 4.5:1.
    EXPECT_NEAR(Contrast::ratio(0x767676, 0xFFFFFF), 4.54, 0.01);
    // Pure blue has a luminance of 0.0722, so 1.05 / 0.1222 gives 8.59.
    EXPECT_NEAR(Contrast::ratio(0x0000FF, 0xFFFFFF), 8.59, 0.01);
    EXPECT_NEAR(Contrast::luminance(0xFF0000), 0.2126, 1e-4);
}

// What the palette cannot carry is drawn by the style: the menu bar in its own colours, the
// splitter handle and the tool tip frame in the accent. A later style takes over at once.
TEST(ThemeStyle, DrawsTheMenuBarSplitterAndToolTipInTheThemeColours) {
    const auto rgb = [](const QImage& image, int x, int y) {
        return std::uint32_t(image.pixel(x, y) & 0xFFFFFF);
    };
    for (const int index : {StyleTable::GlowIndex, 0}) {
        ASSERT_TRUE(StyleEngine::apply(index));
        const ThemeColors& c = StyleTable::at(index)->colors;
        // If the bar had the window's colour, the pixel check below would pass even with an
        // ordinary palette background.
        ASSERT_NE(c.menuBar, c.window);

        QMenuBar bar;
        bar.addMenu(QStringLiteral("File"));
        bar.resize(300, bar.sizeHint().height());
        const QImage barPicture = bar.grab().toImage();
        // At x = 290 of 300 the point lies to the right of the single File entry, on the bare bar.
        EXPECT_EQ(rgb(barPicture, 290, barPicture.height() / 2), c.menuBar) << index;

        QSplitter splitter;
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        splitter.resize(200, 100);
        splitter.setHandleWidth(6);
        // Handle 1 lies between the two widgets; Qt keeps handle 0 hidden.
        QWidget* handle = splitter.handle(1);
        const QImage handlePicture = handle->grab().toImage();
        EXPECT_EQ(rgb(handlePicture, 0, 2), c.accent) << index;

        QImage tip(40, 20, QImage::Format_RGB32);
        {
            QPainter painter(&tip);
            QStyleOption option;
            option.rect = tip.rect();
            QApplication::style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, &painter);
        }
        // Column 0 is the frame, while the point in the middle at (20, 10) shows the fill.
        EXPECT_EQ(rgb(tip, 0, 10), c.accent) << index;
        EXPECT_EQ(rgb(tip, 20, 10), c.toolTipBase) << index;
    }
}

// What paint draws on a picture of size that starts out magenta, a colour no style uses.
template <typename Paint> QImage drawnOnMagenta(QSize size, Paint paint) {
    QImage image(size, QImage::Format_RGB32);
    // A pixel that one style paints and the other leaves out stays magenta in one picture, so the
    // comparison notices gaps as well as wrong colours.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    paint(painter);
    return image;
}

// A scroll bar comes out pixel for pixel as Fusion draws it, from the kept picture of its
// fixed parts as well as the first time, at either end, in the middle, hovered and pressed.
TEST(ThemeStyle, ScrollBarsLookAsFusionDrawsThem) {
    ASSERT_TRUE(StyleEngine::apply(StyleTable::GlowIndex));
    // Created apart from the application's style and owned by the test. Both styles get the same
    // palette from the option, so a difference in the pictures comes from the drawing code.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QStyle* themed = QApplication::style();
    struct Case {
        Qt::Orientation orientation;
        int value;
        QStyle::SubControls active;
        bool pressed;
    };
    const Case cases[] = {
        {Qt::Vertical, 0, QStyle::SC_None, false},
        {Qt::Vertical, 500, QStyle::SC_None, false},
        {Qt::Vertical, 1000, QStyle::SC_None, false},
        {Qt::Vertical, 500, QStyle::SC_ScrollBarSlider, false},
        {Qt::Vertical, 500, QStyle::SC_ScrollBarSlider, true},
        {Qt::Vertical, 500, QStyle::SC_ScrollBarAddLine, true},
        {Qt::Horizontal, 250, QStyle::SC_None, false},
        {Qt::Horizontal, 250, QStyle::SC_ScrollBarSubLine, true},
    };
    for (const Case& c : cases) {
        QStyleOptionSlider bar;
        bar.palette = QApplication::palette();
        bar.orientation = c.orientation;
        bar.rect = c.orientation == Qt::Vertical ? QRect(0, 0, 16, 600) : QRect(0, 0, 500, 16);
        bar.state = QStyle::State_Enabled | QStyle::State_Active;
        if (c.orientation == Qt::Horizontal) {
            bar.state |= QStyle::State_Horizontal;
        }
        // With State_Sunken set, the active part is the pressed one; without it, it is merely
        // hovered.
        if (c.pressed) {
            bar.state |= QStyle::State_Sunken;
        }
        bar.minimum = 0;
        bar.maximum = 1000;
        bar.pageStep = 40;
        bar.singleStep = 1;
        // Position and value are set together, as in a bar that is not being dragged; setting one
        // alone would leave the other at 0.
        bar.sliderPosition = bar.sliderValue = c.value;
        bar.subControls = QStyle::SC_All;
        bar.activeSubControls = c.active;
        const auto draw = [&bar](const QStyle* style) {
            return drawnOnMagenta(bar.rect.size(), [&](QPainter& painter) {
                style->drawComplexControl(QStyle::CC_ScrollBar, &bar, &painter);
            });
        };
        const QImage expected = draw(fusion.get());
        EXPECT_EQ(draw(themed), expected) << c.orientation << " " << c.value;
        EXPECT_EQ(draw(themed), expected) << c.orientation << " " << c.value << " (kept)";
    }
}

// The row background of an item view cell: the same pixels as Fusion's, in every state a list
// gives its cells.
TEST(ThemeStyle, ItemViewRowsLookAsFusionDrawsThem) {
    ASSERT_TRUE(StyleEngine::apply(StyleTable::GlowIndex));
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStyle::State base = QStyle::State_Enabled;
    // The last state lacks State_Enabled and so is a disabled cell; selected without State_Active
    // is a selection in a window that is not the active one. State_None is wrapped because the
    // list needs one type and the bare enumerator is not a QStyle::State.
    for (const QStyle::State state :
         {base, base | QStyle::State_Active, base | QStyle::State_MouseOver,
          base | QStyle::State_HasFocus | QStyle::State_Active,
          base | QStyle::State_Selected | QStyle::State_Active, base | QStyle::State_Selected,
          QStyle::State(QStyle::State_None)}) {
        for (const bool alternate : {false, true}) {
            QStyleOptionViewItem cell;
            cell.palette = QApplication::palette();
            cell.rect = QRect(0, 0, 120, 20);
            cell.state = state;
            cell.showDecorationSelected = true;
            if (alternate) {
                cell.features |= QStyleOptionViewItem::Alternate;
            }
            const auto draw = [&cell](const QStyle* style) {
                return drawnOnMagenta(cell.rect.size(), [&](QPainter& painter) {
                    style->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter);
                });
            };
            EXPECT_EQ(draw(QApplication::style()), draw(fusion.get()))
                << uint(state) << (alternate ? " alternate" : "");
        }
    }
}

// Every style, rendered: the texts of the main window, a menu, a message box and the settings
// dialog, measured from the pixels.
TEST(StyleRendering, EveryStyleKeepsItsTextsReadable) {
    StyleScene scene(true);
    for (int i = 0; i < StyleTable::Count; ++i) {
        scene.apply(i);
        ASSERT_EQ(StyleEngine::current(), i);
        for (const StyleScene::Text& text : scene.texts()) {
            const StyleScene::Measure m = StyleScene::measure(text.picture, text.area);
            // The limit comes with the text, so different texts can have different limits. The
            // message gives the two measured colours as six hex digits.
            EXPECT_GE(m.ratio, text.needed)
                << StyleTable::name(i).toStdString() << ": " << text.what.toStdString()
                << QStringLiteral(" #%1 on #%2")
                       .arg(m.text, 6, 16, QLatin1Char('0'))
                       .arg(m.background, 6, 16, QLatin1Char('0'))
                       .toStdString();
        }
    }
}

TEST(StyleRendering, DriveBoxesTakeTheTextColourOfTheTable) {
    StyleScene scene(true);
    // Styles 0, 12, 32 and 39 have white drive-box text in the table and 18 has black, so both
    // colours are tried, and the change between them in both directions.
    for (const int i : {0, 12, 18, 32, 39}) {
        scene.apply(i);
        QComboBox* box = scene.form().leftPanel()->pathBox();
        EXPECT_EQ(box->palette().color(QPalette::ButtonText).rgb() & 0xFFFFFF,
                  StyleTable::at(i)->driveBoxText)
            << i;
        EXPECT_EQ(scene.form().config().cbColor,
                  StyleTable::windowsColor(StyleTable::at(i)->driveBoxText));
    }
}

TEST(StyleRendering, AStyleChangeReachesEveryOpenWindowAtOnce) {
    StyleScene scene(false);
    // A light style first, so that the change to the dark Carbon has to alter the background of
    // the windows.
    scene.apply(StyleTable::indexOf("Windows10"));
    // An ordinary dialog that knows nothing of the styles; it can change only through the
    // application-wide style and palette.
    QDialog other;
    other.resize(200, 100);
    other.show();
    scene.form().settingsCommands()->open();
    TSetForm* settings = scene.form().settingsCommands()->dialog();
    const int carbon = StyleTable::indexOf("Carbon");
    // The user picks Carbon in the open settings dialog.
    settings->showSection(TSetForm::Styles);
    settings->chooseEntry(carbon);
    QApplication::processEvents();
    const std::uint32_t window = StyleTable::at(carbon)->colors.window;
    for (QWidget* w : {static_cast<QWidget*>(&scene.form()), static_cast<QWidget*>(&other),
                       static_cast<QWidget*>(settings)}) {
        const QImage picture = w->grab().toImage();
        EXPECT_EQ(StyleScene::measure(picture, picture.rect().adjusted(0, 0, 0, -2)).background,
                  window)
            << w->metaObject()->className();
    }
    EXPECT_EQ(scene.form().config().style, carbon);
    settings->accept();
}

namespace {

// The forty styles and the desktop's own look.
std::vector<int> everyLook() {
    std::vector<int> looks;
    for (int i = 0; i < StyleTable::Count; ++i) {
        looks.push_back(i);
    }
    looks.push_back(StyleTable::DesktopIndex);
    return looks;
}

QString lookName(int index) {
    return index == StyleTable::DesktopIndex ? QStringLiteral("the desktop's look")
                                             : StyleTable::name(index);
}

} // namespace

TEST(StyleRendering, TheDesktopsOwnLookComesAfterTheForty) {
    StyleScene scene(false);
    // Starts from one of the table's styles, so that a ThemeStyle is in place for the desktop's
    // look to replace.
    scene.apply(5);
    scene.form().settingsCommands()->open();
    TSetForm* settings = scene.form().settingsCommands()->dialog();
    settings->showSection(TSetForm::Styles);
    ASSERT_EQ(settings->sharedList()->count(), StyleTable::Count + 1);
    // Rows 0 to 39 are the table, so the row numbered Count, 40, is the extra entry. Choosing it
    // must leave DesktopIndex in both the engine and the configuration.
    settings->chooseEntry(StyleTable::Count);
    QApplication::processEvents();
    EXPECT_EQ(StyleEngine::current(), StyleTable::DesktopIndex);
    EXPECT_EQ(scene.form().config().style, StyleTable::DesktopIndex);
    // No style of ours: the desktop's own style and palette.
    EXPECT_EQ(qobject_cast<ThemeStyle*>(QApplication::style()), nullptr);
    // The path box had its own text colour under style 5; it has to give that up and follow the
    // application palette again.
    EXPECT_EQ(scene.form().leftPanel()->pathBox()->palette().color(QPalette::ButtonText),
              QApplication::palette().color(QPalette::ButtonText));
    settings->accept();
    // Its colours are the desktop's, not ours to measure; the icons are (below).
    // Back to one of the forty.
    scene.apply(5);
    EXPECT_NE(qobject_cast<ThemeStyle*>(QApplication::style()), nullptr);
}

// Icons stay visible whatever the look: the toolbar's symbolic icons (Adwaita's clock) take
// the colour of the text, as the desktop draws them.
TEST(IconRendering, SymbolicToolbarIconsStandOutInEveryLook) {
    StyleScene scene(false);
    auto* clock = scene.form().findChild<QToolButton*>(QStringLiteral("DateTimeToolButton"));
    ASSERT_NE(clock, nullptr);
    if (clock->icon().isNull()) {
        GTEST_SKIP() << "the icon theme has no clock icon (package adwaita-icon-theme)";
    }
    for (const int look : everyLook()) {
        scene.apply(look);
        const QImage picture = clock->grab().toImage();
        // The measured area is the icon size plus four pixels in width and height, centred on the
        // button: a 16 pixel icon gives 20 by 20. The margin brings some background into the area
        // to measure against.
        QRect icon(QPoint(0, 0), clock->iconSize() + QSize(4, 4));
        icon.moveCenter(picture.rect().center());
        const StyleScene::Measure m = StyleScene::measure(picture, icon);
        // Icons are held to the limit for disabled text rather than the one for normal text.
        EXPECT_GE(m.ratio, Contrast::DisabledText)
            << lookName(look).toStdString()
            << QStringLiteral(": #%1 on #%2")
                   .arg(m.text, 6, 16, QLatin1Char('0'))
                   .arg(m.background, 6, 16, QLatin1Char('0'))
                   .toStdString();
    }
}

// A desktop icon theme of the other brightness (light icons for a dark desktop) gives way to
// its variant under the styles it does not suit: the panels' icons stand out from the lists,
// and from the window wherever window and lists are of one brightness.
TEST(IconRendering, TheIconThemeTakesTheVariantOfTheStylesBrightness) {
    QTemporaryDir themes;
    // Writes a minimal icon theme: an index.theme naming one folder of 16 pixel icons, and in it a
    // folder.png. The ASSERT macros need a function without a return value and on failure leave
    // just this lambda.
    const auto makeTheme = [&](const QString& name, QColor colour) {
        const QString folder = themes.path() + QLatin1Char('/') + name;
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/16x16/places")));
        QFile index(folder + QStringLiteral("/index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=" + name.toUtf8() +
                    "\nDirectories=16x16/places\n\n[16x16/places]\nSize=16\nType=Fixed\n");
        index.close();
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // The rectangle leaves a transparent border, so the background shows around the shape and
        // can be measured with it.
        painter.fillRect(QRect(2, 3, 12, 10), colour);
        painter.end();
        ASSERT_TRUE(picture.save(folder + QStringLiteral("/16x16/places/folder.png")));
    };
    // Dark grey icons for light looks, light grey ones under the -dark name for dark looks.
    makeTheme(QStringLiteral("Pair"), QColor(0x30, 0x30, 0x30));
    makeTheme(QStringLiteral("Pair-dark"), QColor(0xe0, 0xe0, 0xe0));
    // Icon search paths and theme name are process-wide; they are remembered here and restored at
    // the end for later tests.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    QIcon::setThemeSearchPaths(QStringList{themes.path()} + searchPaths);
    QIcon::setThemeName(QStringLiteral("Pair-dark"));
    // Fetched once, before the loop: the same QIcon must follow when apply() moves to the other
    // variant of the theme.
    const QIcon folder = QIcon::fromTheme(QStringLiteral("folder"));
    for (int i = 0; i < StyleTable::Count; ++i) {
        ASSERT_TRUE(StyleEngine::apply(i));
        const QPalette palette = QApplication::palette();
        // True if the window is on the side that isDark() names, with 128 as the middle of the 0
        // to 255 lightness. A window of lightness 200 under a palette that isDark() calls dark
        // gives false, and the window check is skipped, since one icon colour cannot suit both.
        const bool oneBrightness =
            (palette.color(QPalette::Window).lightness() < 128) == StyleEngine::isDark(palette);
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window}) {
            if (role == QPalette::Window && !oneBrightness) {
                continue;
            }
            QImage picture(24, 24, QImage::Format_RGB32);
            picture.fill(palette.color(role));
            QPainter painter(&picture);
            // The icon gets 16 by 16 pixels inside a 24 by 24 picture, leaving four pixels of
            // plain background on each side.
            folder.paint(&painter, QRect(4, 4, 16, 16));
            painter.end();
            EXPECT_GE(StyleScene::measure(picture, picture.rect()).ratio, Contrast::DisabledText)
                << StyleTable::name(i).toStdString() << " (" << QIcon::themeName().toStdString()
                << ") on " << (role == QPalette::Base ? "the lists" : "the window");
        }
    }
    QIcon::setThemeName(theme);
    QIcon::setThemeSearchPaths(searchPaths);
}

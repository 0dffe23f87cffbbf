#pragma once
// The main window, a menu, a message box and the settings dialog, rendered offscreen in one of
// the forty styles. The contrast test measures their texts; the contact sheet of docs/ is made
// from the same pictures.
#include "support/fakelauncher.h"
#include "support/fakevolumes.h"
#include "support/scripteddialogs.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <vector>

class MainForm;
class QMenu;
class QMessageBox;

class StyleScene {
public:
    // A text of a rendered window: where it stands in the picture and the contrast it needs.
    struct Text {
        QString what;
        QImage picture;
        QRect area; // the text with some of its background, nothing else
        double needed;
    };
    // What a text area holds: its background (the most frequent colour) and the colour that
    // stands out most from it, which is the text's own where a glyph covers a whole pixel.
    struct Measure {
        std::uint32_t background = 0;
        std::uint32_t text = 0;
        double ratio = 1;
    };

    // largeText: bold text of 16 points everywhere, so that glyph stems cover whole pixels and
    // the text colour itself can be read from the picture.
    explicit StyleScene(bool largeText);
    ~StyleScene();

    MainForm& form() { return *form_; }
    // Sets the style the way the program does, and lets every window repaint.
    void apply(int index);

    QImage mainWindow();
    // The main window with the File menu open and the settings dialog beside it, for the
    // contact sheet.
    QImage overview(int width);
    // Every text the contrast rules cover, in the current style.
    std::vector<Text> texts();

    static Measure measure(const QImage& picture, const QRect& area);

private:
    void fillFolder();
    void addMenuTexts(std::vector<Text>& out);
    void addMessageTexts(std::vector<Text>& out);
    void addSettingsTexts(std::vector<Text>& out);
    void settle();

    bool largeText_;
    QTemporaryDir dir_;
    QString drive_;
    platform::FakeVolumes volumes_;
    platform::ScriptedDialogs dialogs_;
    platform::FakeLauncher launcher_;
    std::unique_ptr<MainForm> form_;
};

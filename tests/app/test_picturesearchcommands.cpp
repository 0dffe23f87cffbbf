// "Képkeresés" of the main window: the picture search opens over the active panel's folder,
// sized from the main window, and finds the pictures there.
#include "mainformfixture.h"

#include "search/ui/picturesearchform.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class PictureSearchCommandsTest : public MainFormFixture {
protected:
    PictureSearchCommandsTest() {
        addVolume("/");
        makeTree({"left/", "right/sub/"});
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::green);
        picture.save(path("right/sub/p.png"));
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
    }

    // Triggers the command; while the window is open, drive() works it, then it is closed.
    bool open(MainForm& form, const std::function<void(TkepkeresoForm&)>& drive) {
        bool opened = false;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, &form, [&] {
            auto* window = qobject_cast<TkepkeresoForm*>(QApplication::activeModalWidget());
            if (!window) {
                return;
            }
            poll.stop();
            opened = true;
            drive(*window);
            window->close();
        });
        poll.start();
        form.pictureSearchAction->trigger();
        poll.stop();
        QCoreApplication::processEvents();
        return opened;
    }
};

TEST_F(PictureSearchCommandsTest, SearchesBelowTheActivePanelsFolder) {
    auto form = startForm();
    form->resize(1000, 700);
    form->setActivePanel(form->rightPanel());
    const bool opened = open(*form, [&](TkepkeresoForm& window) {
        EXPECT_EQ(window.size(), QSize(940, 640));
        EXPECT_EQ(window.windowTitle(), form->pictureSearchAction->text());
        window.startOrStop();
        EXPECT_TRUE(waitUntil([&] { return !window.searching(); }));
        ASSERT_EQ(window.model().count(), 1);
        EXPECT_EQ(window.model().entry(0).text(), path("right/sub/p.png"));
    });
    EXPECT_TRUE(opened);
}

TEST_F(PictureSearchCommandsTest, PanelShowingAPlaceOpensNothing) {
    auto form = startForm();
    form->leftPanel()->panel().readShellPlace(QStringLiteral("::trash"));
    ASSERT_TRUE(waitForRead(form->leftPanel()->panel()));
    form->setActivePanel(form->leftPanel());
    ASSERT_TRUE(form->leftPanel()->panel().state().shellMode);
    EXPECT_FALSE(open(*form, [](TkepkeresoForm&) {}));
}

} // namespace

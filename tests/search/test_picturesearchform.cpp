// The picture search window: the walk and thumbnails through the window, the large picture,
// and the list's commands.
#include "search/ui/picturesearchbox.h"
#include "search/ui/picturesearchform.h"

#include "fileops/ui/propertiesdialog.h"
#include "platform/fileclipboard.h"
#include "settings/languagetable.h"

#include "picturetestfiles.h"
#include "support/fakelauncher.h"
#include "support/panelwait.h"
#include "support/scripteddialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PictureSearchFormTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root;
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    LanguageTable language;
    std::unique_ptr<TkepkeresoForm> form;

    void SetUp() override {
        root = dir.path() + QStringLiteral("/tree");
        QDir().mkpath(root);
    }
    void open() {
        const PictureSearchServices services{
            dialogs, launcher, language, true, root, dir.path() + QStringLiteral("/thumbnails")};
        form = std::make_unique<TkepkeresoForm>(services);
        form->resize(1200, 800);
        form->show();
    }
    bool searchAndWait() {
        form->startOrStop();
        return waitUntil([this] { return !form->searching() && form->thumbnailsWaiting() == 0; }) &&
               waitUntil([this] {
                   for (int row = 0; row < form->model().count(); ++row) {
                       if (!form->model().entry(row).updated) {
                           return false;
                       }
                   }
                   return true;
               });
    }
    void select(const std::vector<int>& rows) {
        form->list()->clearSelection();
        for (const int row : rows) {
            form->list()->selectionModel()->select(form->model().index(row),
                                                   QItemSelectionModel::Select);
        }
        form->list()->selectionModel()->setCurrentIndex(form->model().index(rows.front()),
                                                        QItemSelectionModel::NoUpdate);
    }
};

TEST_F(PictureSearchFormTest, SearchListsEveryPictureWithItsThumbnail) {
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(writePicture(
            root + QStringLiteral("/f%1/p%2.png").arg(i % 4).arg(i, 2, 10, QLatin1Char('0')),
            QSize(120 + i, 80), Qt::red));
    }
    ASSERT_TRUE(writeRawFile((root + QStringLiteral("/broken.jpg")).toUtf8(), "not a jpeg"));
    open();
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Képkeresés"));
    ASSERT_TRUE(searchAndWait());
    ASSERT_EQ(form->model().count(), 41);
    EXPECT_EQ(form->model().entry(0).caption, QStringLiteral("broken.jpg"));
    for (int row = 1; row < 41; ++row) {
        EXPECT_FALSE(form->model().thumbnail(row).isNull()) << row;
    }
    EXPECT_TRUE(form->model().thumbnail(0).isNull());
    EXPECT_EQ(form->statusPanel(2)->text(), QStringLiteral("Done 41"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Searching Pictures"));
    EXPECT_EQ(form->startButton()->text(), QStringLiteral("Start"));

    // A second search of the same folder takes every thumbnail from the cache.
    ASSERT_TRUE(searchAndWait());
    EXPECT_EQ(form->model().count(), 41);
}

TEST_F(PictureSearchFormTest, SelectedPictureIsShownLargeAndZooms) {
    ASSERT_TRUE(writePicture(root + QStringLiteral("/a.png"), QSize(300, 200), Qt::blue));
    open();
    ASSERT_TRUE(searchAndWait());
    select({0});
    form->showSelected();
    ASSERT_TRUE(waitUntil([this] { return form->pictureBox()->isVisible(); }));
    const QString path = root + QStringLiteral("/a.png");
    EXPECT_TRUE(form->windowTitle().startsWith(path + QStringLiteral("   Image Size: (300 x 200)")))
        << form->windowTitle().toStdString();
    EXPECT_EQ(form->pictureBox()->size(), QSize(300, 200));
    EXPECT_EQ(form->statusPanel(1)->text(), path);
    EXPECT_EQ(form->statusPanel(3)->text(), QStringLiteral("Zoom: 100%"));

    QTest::keyClick(form->list(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(form->pictureBox()->size(), QSize(302, 201));
    EXPECT_EQ(form->statusPanel(4)->text(), QStringLiteral("Picture Size: 302 x 201 px"));
    QTest::keyClick(form->list(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(form->pictureBox()->height(), 200);
}

TEST_F(PictureSearchFormTest, PictureThatDoesNotDecodeAsksToOpenItElsewhere) {
    ASSERT_TRUE(writeRawFile((root + QStringLiteral("/text.png")).toUtf8(), "plain text"));
    open();
    ASSERT_TRUE(searchAndWait());
    select({0});
    dialogs.messageAnswers.push_back(platform::Yes);
    form->showSelected();
    ASSERT_TRUE(waitUntil([this] { return !form->previewBusy() && !dialogs.calls.empty(); }));
    const QString path = root + QStringLiteral("/text.png");
    EXPECT_EQ(dialogs.calls.front().text,
              QStringLiteral("I Cant open this file: \r") + path +
                  QStringLiteral("\rSould I try to open it with the default program?"));
    EXPECT_EQ(launcher.openedAs, QStringList{QStringLiteral("image/png ") + path});
    EXPECT_FALSE(form->pictureBox()->isVisible());
}

TEST_F(PictureSearchFormTest, DeleteAsksWithTheFirstPathThenDeletesTheSelectedAndSearchesAgain) {
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) {
        ASSERT_TRUE(writePicture(root + QLatin1Char('/') + QLatin1String(name), QSize(10, 10)));
    }
    open();
    ASSERT_TRUE(searchAndWait());
    QSignalSpy refreshed(form.get(), &TkepkeresoForm::panelsRefreshRequested);
    select({0, 1, 2});
    dialogs.messageAnswers.push_back(platform::Yes);
    QTest::keyClick(form->list(), Qt::Key_F8);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text,
              QStringLiteral("Are you sure delete?\r") + root + QStringLiteral("/a.png\r..."));
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        EXPECT_FALSE(QFile::exists(root + QLatin1Char('/') + QLatin1String(name))) << name;
    }
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/d.png")));
    EXPECT_EQ(refreshed.count(), 1);
    ASSERT_TRUE(waitUntil([this] { return !form->searching(); }));
    EXPECT_EQ(form->model().count(), 1);

    // No: nothing is deleted.
    select({0});
    dialogs.messageAnswers.push_back(platform::No);
    QTest::keyClick(form->list(), Qt::Key_Delete);
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/d.png")));
}

TEST_F(PictureSearchFormTest, FiveOrMorePicturesNameTheFirstFiveSelected) {
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(writePicture(root + QStringLiteral("/p%1.png").arg(i), QSize(10, 10)));
    }
    open();
    ASSERT_TRUE(searchAndWait());
    select({0, 1, 2, 3, 4, 5, 6});
    dialogs.messageAnswers.push_back(platform::Cancel);
    QTest::keyClick(form->list(), Qt::Key_F8);
    QString names;
    for (int i = 0; i < 5; ++i) {
        names += root + QStringLiteral("/p%1.png\r").arg(i);
    }
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls[0].text,
              QStringLiteral("Are you sure delete?\r") + names + QStringLiteral("\r..."));
    EXPECT_EQ(QDir(root).entryList(QDir::Files).size(), 7);
}

TEST_F(PictureSearchFormTest, CopyPutsTheSelectedPicturesOnTheClipboardAsFiles) {
    ASSERT_TRUE(writePicture(root + QStringLiteral("/a b.png"), QSize(10, 10)));
    ASSERT_TRUE(writePicture(root + QStringLiteral("/c.png"), QSize(10, 10)));
    open();
    ASSERT_TRUE(searchAndWait());
    select({0, 1});
    QTest::keyClick(form->list(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray uri = "file://" + root.toUtf8();
    EXPECT_EQ(data->data(QStringLiteral("text/uri-list")),
              uri + "/a%20b.png\r\n" + uri + "/c.png\r\n");
    // What the file managers' paste reads: the two files, to copy.
    const platform::FileClipboard::Contents contents = platform::FileClipboard::read(*data);
    EXPECT_EQ(contents.action, platform::FileClipboard::Action::Copy);
    EXPECT_EQ(contents.paths,
              (std::vector<platform::Path>{platform::Path::fromString(root + "/a b.png"),
                                           platform::Path::fromString(root + "/c.png")}));
}

TEST_F(PictureSearchFormTest, F2ShowsThePropertiesWindowForOneAndForSeveralPictures) {
    ASSERT_TRUE(writePicture(root + QStringLiteral("/a.png"), QSize(10, 10)));
    ASSERT_TRUE(writePicture(root + QStringLiteral("/c.png"), QSize(10, 10)));
    open();
    ASSERT_TRUE(searchAndWait());
    const struct {
        std::vector<int> rows;
        QString title;
    } cases[] = {{{0}, QStringLiteral("Properties of a.png")},
                 {{0, 1}, QStringLiteral("Properties of 2 items")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        select(c.rows);
        QTest::keyClick(form->list(), Qt::Key_F2);
        const QList<PropertiesDialog*> shown = form->findChildren<PropertiesDialog*>();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.front()->isVisible());
        EXPECT_EQ(shown.front()->windowTitle(), c.title);
        delete shown.front();
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(PictureSearchFormTest, EscStopsTheSearchAndClosesTheWindow) {
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/d%1/e").arg(i)));
        ASSERT_TRUE(writeRawFile((root + QStringLiteral("/d%1/e/p.png").arg(i)).toUtf8(), "x"));
    }
    open();
    form->startOrStop();
    EXPECT_TRUE(form->searching());
    QTest::keyClick(form->list(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->searching());
    EXPECT_EQ(form->list()->model()->rowCount(), 0) << "a closing window lists nothing";
}

TEST_F(PictureSearchFormTest, StopEndsTheSearchAndTheButtonOffersStartAgain) {
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/d%1").arg(i)));
        ASSERT_TRUE(writeRawFile((root + QStringLiteral("/d%1/p.png").arg(i)).toUtf8(), "x"));
    }
    open();
    form->startOrStop();
    EXPECT_EQ(form->startButton()->text(), QStringLiteral("Stop"));
    EXPECT_EQ(form->statusPanel(2)->text(), QStringLiteral("Searching..."));
    form->startOrStop();
    EXPECT_EQ(form->startButton()->text(), QStringLiteral("Start"));
    EXPECT_FALSE(form->searching());
    EXPECT_TRUE(form->statusPanel(0)->text().isEmpty());
    ASSERT_TRUE(waitUntil([this] { return form->statusPanel(2)->text().startsWith("Done "); }));
    EXPECT_EQ(form->statusPanel(2)->text(),
              QStringLiteral("Done ") + QString::number(form->model().count()));
}

TEST_F(PictureSearchFormTest, RunOpensThePictureAsItsTypeAndAMissingOneIsReported) {
    ASSERT_TRUE(writePicture(root + QStringLiteral("/a.jpg"), QSize(10, 10)));
    ASSERT_TRUE(writePicture(root + QStringLiteral("/b.png"), QSize(10, 10)));
    open();
    ASSERT_TRUE(searchAndWait());
    select({0});
    QTest::keyClick(form->list(), Qt::Key_R);
    EXPECT_EQ(launcher.openedAs,
              QStringList{QStringLiteral("image/jpeg ") + root + QStringLiteral("/a.jpg")});

    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/b.png")));
    select({1});
    QTest::keyClick(form->list(), Qt::Key_R);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].text.startsWith(root + QStringLiteral("/b.png\r")));
    EXPECT_EQ(launcher.openedAs.size(), 1);
}

} // namespace

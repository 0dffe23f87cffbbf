// The viewer window: which panel a file opens in, the picture question, the text commands,
// the hex view's caption and limits, the icon strip and the four save commands, the font.
#include "viewer/hexdocument.h"
#include "viewer/ui/hexpanel.h"
#include "viewer/ui/imageform.h"
#include "viewer/ui/picturebox.h"
#include "viewer/ui/textview.h"

#include "platform/textdecoding.h"
#include "settings/languagetable.h"
#include "settings/ui/fontdialog.h"
#include "support/fakelauncher.h"
#include "support/scripteddialogs.h"
#include "viewertestdata.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QImageWriter>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using viewer::ViewMode;

namespace {

class ImageFormTest : public ::testing::Test {
protected:
    ImageFormTest() {
        out = dir.filePath(QStringLiteral("out"));
        QDir(dir.path()).mkdir(QStringLiteral("out"));
    }

    // A viewer over path, shown, with its first work done.
    std::unique_ptr<TImageForm> open(const QString& path) {
        const ViewerServices services{
            dialogs, launcher, language, english, dir.filePath(QStringLiteral("vxcmd.ini")), out};
        auto form = std::make_unique<TImageForm>(path, services);
        form->resize(1000, 700);
        form->show();
        settle(*form);
        return form;
    }

    // Waits until the window has nothing running on a worker.
    static void settle(TImageForm& form) {
        QApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.busy(); }, 20000));
        QApplication::processEvents();
    }

    QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = dir.filePath(name);
        writeBytes(path, bytes);
        return path;
    }

    QString picture(const QString& name, QSize size, const char* format = "PNG") const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    static QStringList rows(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) {
            out << list->item(i)->text();
        }
        return out;
    }

    static void clickIcon(TImageForm& form, int row) {
        QListWidget* list = form.iconList();
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QStringList written() const { return QDir(out).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    QString out;
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    LanguageTable language;
    bool english = true;
};

} // namespace

TEST_F(ImageFormTest, PanelByExtension) {
    struct Case {
        const char* name;
        ViewMode mode;
    };
    picture(QStringLiteral("photo.JPG"), QSize(40, 30), "JPG");
    file(QStringLiteral("readme.TXT"), "hello\nworld\n");
    file(QStringLiteral("archive.zip"), "PK\x03\x04 not really");
    file(QStringLiteral("main.h"), "int x;\n");
    for (const Case& c : {Case{"photo.JPG", ViewMode::Picture}, Case{"readme.TXT", ViewMode::Text},
                          Case{"archive.zip", ViewMode::Hex}, Case{"main.h", ViewMode::Hex}}) {
        SCOPED_TRACE(c.name);
        auto form = open(dir.filePath(QString::fromUtf8(c.name)));
        EXPECT_EQ(form->viewMode(), c.mode);
        EXPECT_EQ(form->picturePanel()->isVisible(), c.mode == ViewMode::Picture);
        EXPECT_EQ(form->textPanel()->isVisible(), c.mode == ViewMode::Text);
        EXPECT_EQ(form->hexPanel()->isVisible(), c.mode == ViewMode::Hex);
        EXPECT_TRUE(dialogs.calls.empty());
    }
}

TEST_F(ImageFormTest, ATextFileWhoseNameIsNotUtf8IsShown) {
    const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xe9 notes.txt";
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "first line\n", 11), 11);
    ::close(fd);
    const QString path = platform::fileNameFromBytes(name);
    auto form = open(path);
    ASSERT_EQ(form->viewMode(), ViewMode::Text);
    EXPECT_EQ(form->windowTitle(), path);
    EXPECT_EQ(form->textView()->document().line(0), QStringLiteral("first line"));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(ImageFormTest, PictureIsFittedIntoTheBox) {
    const QString path = picture(QStringLiteral("wide.png"), QSize(3000, 1000));
    auto form = open(path);
    const QSize box = form->pictureBox()->size();
    const viewer::PictureLayout expected =
        viewer::PictureFit::fit(box, QSize(3000, 1000), form->stripPanelSize());
    EXPECT_EQ(form->pictureBox()->layout().target, expected.target);
    EXPECT_EQ(form->pictureBox()->image().size(), expected.target.size());
    EXPECT_EQ(form->windowTitle(),
              path + QStringLiteral("   Image Size: (3000 x 1000) px FileSize: ") +
                  QLocale(QLocale::English).toString(QFileInfo(path).size()) +
                  QStringLiteral(" bytes   "));
    EXPECT_EQ(form->statusPanel(0)->text(), path + QStringLiteral(" - 0 icons found"));
    EXPECT_FALSE(form->iconList()->isVisible());
    // A larger window decodes again at the larger size.
    form->resize(1200, 900);
    QTest::qWait(200);
    settle(*form);
    EXPECT_GT(form->pictureBox()->image().width(), expected.target.width());
    EXPECT_EQ(form->pictureBox()->image().size(), form->pictureBox()->layout().target.size());
}

TEST_F(ImageFormTest, PictureThatDoesNotDecodeAsks) {
    const QString path = file(QStringLiteral("broken.png"), "this is no picture");
    const QString question = QStringLiteral("I Cant open this file: \r") + path +
                             QStringLiteral("\rSould I try to open it with the default program?");
    struct Case {
        platform::Button answer;
        bool launched;
        bool hex;
    };
    for (const Case& c : {Case{platform::Yes, true, true}, Case{platform::No, false, true},
                          Case{platform::NoButton, false, false}}) {
        SCOPED_TRACE(int(c.answer));
        dialogs.clear();
        launcher.opened.clear();
        dialogs.messageAnswers = {c.answer};
        auto form = open(path);
        ASSERT_GE(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].text, question);
        EXPECT_EQ(dialogs.calls[0].icon, platform::MessageIcon::Question);
        EXPECT_EQ(dialogs.calls[0].buttons, platform::Yes | platform::No);
        EXPECT_EQ(launcher.opened, c.launched ? QStringList{path} : QStringList{});
        EXPECT_EQ(form->hexPanel()->isVisible(), c.hex);
        EXPECT_EQ(form->viewMode(), ViewMode::Picture);
        if (!c.hex) {
            // No answer: it counts as a picture, and showing it fails with a warning.
            ASSERT_EQ(dialogs.calls.size(), 2u);
            EXPECT_EQ(dialogs.calls[1].icon, platform::MessageIcon::Warning);
            EXPECT_TRUE(dialogs.calls[1].text.startsWith(path + QLatin1Char('\r')));
        }
    }
    // "Kép" leads back from the hex view to the (empty) picture panel.
    dialogs.messageAnswers = {platform::No};
    auto form = open(path);
    ASSERT_TRUE(form->pictureAction()->isEnabled());
    form->pictureAction()->trigger();
    EXPECT_TRUE(form->picturePanel()->isVisible());
    EXPECT_FALSE(form->hexPanel()->isVisible());
}

TEST_F(ImageFormTest, TextCommands) {
    const QString path = file(QStringLiteral("notes.bin"), "\xE1rv\xEDz\nline two\n");
    auto form = open(path);
    ASSERT_EQ(form->viewMode(), ViewMode::Hex);
    EXPECT_FALSE(form->pictureAction()->isEnabled());
    form->ansiAction()->trigger();
    settle(*form);
    EXPECT_TRUE(form->textPanel()->isVisible());
    EXPECT_FALSE(form->hexPanel()->isVisible());
    EXPECT_EQ(form->textView()->document().toPlainText(), QStringLiteral(u"árvíz\nline two\n"));
    form->utf8Action()->trigger();
    settle(*form);
    EXPECT_EQ(form->textView()->document().line(0), QStringLiteral(u"\uFFFDrv\uFFFDz"));
    form->hexAction()->trigger();
    EXPECT_TRUE(form->hexPanel()->isVisible());
    EXPECT_EQ(form->viewMode(), ViewMode::Hex);

    // In picture mode the text commands do nothing.
    auto shown = open(picture(QStringLiteral("p.png"), QSize(20, 20)));
    EXPECT_FALSE(shown->utf8Action()->isEnabled());
    shown->utf8Action()->trigger();
    shown->ansiAction()->trigger();
    EXPECT_TRUE(shown->picturePanel()->isVisible());
    EXPECT_FALSE(shown->textPanel()->isVisible());
}

TEST_F(ImageFormTest, BinaryFileAsTextIsShown) {
    QByteArray bytes(1 << 20, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        bytes[i] = char((qint64(i) * 7919) % 251);
    }
    auto form = open(file(QStringLiteral("program.txt"), bytes));
    ASSERT_TRUE(form->textPanel()->isVisible());
    EXPECT_GT(form->textView()->document().lineCount(), 100);
    form->textView()->setCursorPosition(form->textView()->document().end());
    EXPECT_FALSE(form->textView()->grab().isNull());
    QTest::keyClick(form->textView(), Qt::Key_A);
    EXPECT_TRUE(form->textView()->document().toPlainText().endsWith(QLatin1Char('a')));
}

TEST_F(ImageFormTest, HexCaptionAndLimits) {
    const QString path = file(QStringLiteral("data.bin"), QByteArray(40000, 'x'));
    auto form = open(path);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lister - [") + path +
                                       QStringLiteral("]   FileSize: 40,000 bytes, number of "
                                                      "rows: 2,500"));
    english = false;
    auto hungarian = open(path);
    EXPECT_EQ(hungarian->windowTitle(), QString::fromUtf8("Nézőke - [") + path +
                                            QString::fromUtf8("]   FileMéret: 40,000 bájt,  sorok "
                                                              "száma:2,500"));
    // 512 GiB or more: the system's message, no lines.
    const QString huge = dir.filePath(QStringLiteral("huge.img"));
    const int fd = ::open(huge.toUtf8().constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, viewer::HexDocument::SizeLimit), 0);
    ::close(fd);
    dialogs.clear();
    auto big = open(huge);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("File too large")});
    EXPECT_TRUE(big->hexPanel()->list()->model()->index(0, 0).data().toString().isEmpty());
    // An empty file shows no lines and no message.
    dialogs.clear();
    auto empty = open(file(QStringLiteral("empty"), QByteArray()));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(empty->hexPanel()->list()->model()->index(0, 0).data().toString().isEmpty());
}

TEST_F(ImageFormTest, ATextFileTooLargeForTheTextViewIsShownInHexAndSaysSo) {
    const QString huge = dir.filePath(QStringLiteral("huge.txt"));
    const int fd = ::open(huge.toUtf8().constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, viewer::TextLoader::SizeLimit + 1), 0);
    ::close(fd);
    for (const bool inEnglish : {true, false}) {
        english = inEnglish;
        dialogs.clear();
        auto form = open(huge);
        EXPECT_TRUE(form->hexPanelWidget()->isVisible());
        EXPECT_FALSE(form->textPanel()->isVisible());
        EXPECT_EQ(dialogs.messages(),
                  QStringList{inEnglish ? QStringLiteral("The file is larger than 512 MiB, too "
                                                         "large for the text view: it is shown "
                                                         "in hex.")
                                        : QString::fromUtf8("A fájl nagyobb 512 MiB-nál, túl "
                                                            "nagy a szöveges nézethez: hexában "
                                                            "látható.")});
        EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Information);
    }
}

TEST_F(ImageFormTest, IconStripListsTheIcons) {
    const QString path = viewerData(QStringLiteral("five.exe"));
    auto form = open(path);
    ASSERT_TRUE(form->iconListingFinished());
    EXPECT_TRUE(form->iconList()->isVisible());
    EXPECT_EQ(rows(form->iconList()),
              (QStringList{"Icon 0", "Icon 1", "Icon 2", "Icon 3", "Icon 4"}));
    EXPECT_EQ(form->statusPanel(0)->text(), path + QStringLiteral(" - 5 icons found"));
    EXPECT_FALSE(form->fileIconBox()->pixmap().isNull());
    // The save commands wait for a click on an icon.
    for (QAction* a : {form->saveAllIconsAction(), form->saveOneIconAction(),
                       form->saveAllBmpAction(), form->saveOneBmpAction()}) {
        EXPECT_FALSE(a->isEnabled());
    }
    clickIcon(*form, 2);
    EXPECT_EQ(form->statusPanel(2)->text(), QStringLiteral("Icon 2"));
    EXPECT_FALSE(form->clickedIconBox()->pixmap().isNull());
    for (QAction* a : {form->saveAllIconsAction(), form->saveOneIconAction(),
                       form->saveAllBmpAction(), form->saveOneBmpAction()}) {
        EXPECT_TRUE(a->isEnabled());
    }
    // "Hexa" lists them again.
    form->hexAction()->trigger();
    settle(*form);
    EXPECT_EQ(form->iconList()->count(), 5);
    EXPECT_FALSE(form->saveOneIconAction()->isEnabled());
}

TEST_F(ImageFormTest, SaveCommandsWriteIconsAndBitmaps) {
    auto form = open(viewerData(QStringLiteral("five32.dll")));
    clickIcon(*form, 3);
    QSignalSpy refreshed(form.get(), &TImageForm::panelsRefreshRequested);
    const QString prefix = out + QStringLiteral("/out");
    dialogs.saveFileAnswers = {prefix, prefix + QStringLiteral(".ico"), prefix, prefix};
    form->SaveAllFileIcons();
    form->SaveOneIcon();
    form->MentALLBMP();
    form->SaveIconToBMP();
    EXPECT_EQ(written(),
              (QStringList{"out-0.ico", "out-1.ico", "out-2.ico", "out-3.ico", "out-4.ico",
                           "out.bmp", "out0.bmp", "out1.bmp", "out2.bmp", "out3.bmp", "out4.bmp"}));
    EXPECT_EQ(refreshed.count(), 4);
    EXPECT_EQ(dialogs.calls[0].kind, platform::ScriptedDialogs::Kind::SaveFileName);
    EXPECT_EQ(dialogs.calls[0].initial, out);
    EXPECT_EQ(dialogs.calls[0].filter,
              QStringLiteral("All (*.bmp *.ico);;Bitmaps (*.bmp);;Icons (*.ico)"));
    EXPECT_EQ(viewer::IconResources::read(out + QStringLiteral("/out-3.ico")).icon(0).size(), 1u);
    EXPECT_EQ(QImage(out + QStringLiteral("/out.bmp")).size(), QSize(32, 32));
    // Cancelled dialogs save nothing; all but "Save All Icons" still refresh the panels.
    dialogs.saveFileAnswers.clear();
    refreshed.clear();
    form->SaveAllFileIcons();
    form->SaveOneIcon();
    form->MentALLBMP();
    form->SaveIconToBMP();
    EXPECT_EQ(refreshed.count(), 3);
    EXPECT_EQ(written().size(), 11);
}

TEST_F(ImageFormTest, SavingWhereNothingCanBeWritten) {
    auto form = open(viewerData(QStringLiteral("five.exe")));
    clickIcon(*form, 1);
    // A file where the folder should be.
    const QString blocked = file(QStringLiteral("plain"), "x") + QStringLiteral("/out");
    dialogs.saveFileAnswers = {blocked, blocked};
    form->SaveOneIcon();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0], QStringLiteral("Cannot write \"") + blocked +
                                         QStringLiteral("-1.ico\"\rNot a directory"));
    form->SaveAllFileIcons();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Error- icon 4  ... ") + blocked +
                                       QStringLiteral("-4.ico: Not a directory"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"plain"}));
}

TEST_F(ImageFormTest, FontIsStoredAndUsed) {
    writeBytes(dir.filePath(QStringLiteral("vxcmd.ini")),
               "[ImageForm]\nName=DejaVu Sans Mono\nSize=20\n");
    auto form = open(file(QStringLiteral("data.bin"), "abc"));
    EXPECT_EQ(form->hexPanel()->list()->font().pointSize(), 12);
    QFont primed;
    form->chooseFont = [&](const QFont& initial, const std::function<void(const QFont&)>& apply) {
        primed = initial;
        // Apply shows the font in the hex list at once.
        apply(QFont(QStringLiteral("DejaVu Sans Mono"), 14));
        EXPECT_EQ(form->hexPanel()->list()->font().pointSize(), 14);
        return std::optional<QFont>(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    };
    form->fontAction()->trigger();
    EXPECT_EQ(primed.family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(primed.pointSize(), 12) << "a stored size outside 6..16 becomes 12";
    EXPECT_EQ(form->hexPanel()->list()->font().pointSize(), 9);
    EXPECT_EQ(form->textView()->font().pointSize(), 9);
    EXPECT_TRUE(QString::fromUtf8(readAll(dir.filePath(QStringLiteral("vxcmd.ini"))))
                    .contains(QStringLiteral("Size=9")));
}

TEST_F(ImageFormTest, TheFontDialogOffersFixedPitchSizesSixToSixteenAndApply) {
    writeBytes(dir.filePath(QStringLiteral("vxcmd.ini")),
               "[ImageForm]\nName=DejaVu Sans Mono\nSize=10\n");
    auto form = open(file(QStringLiteral("data.bin"), "abc"));
    // The window's own dialog, answered the way a hand would: Apply, then OK.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<FontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->familyBox()->fontFilters(), QFontComboBox::MonospacedFonts);
        EXPECT_EQ(dialog->sizeList()->count(), 11);
        EXPECT_EQ(dialog->sizeList()->item(10)->text(), QStringLiteral("16"));
        // The stored font is upright: no style name of the family makes it italic.
        EXPECT_FALSE(dialog->italicBox()->isChecked());
        EXPECT_FALSE(dialog->chosenFont().italic());
        dialog->sizeList()->setCurrentRow(8);
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Apply), Qt::LeftButton);
        EXPECT_EQ(form->hexPanel()->list()->font().pointSize(), 14);
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    form->fontAction()->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(form->textView()->font().pointSize(), 14);
    EXPECT_FALSE(form->textView()->font().italic());
}

TEST_F(ImageFormTest, EscCloses) {
    auto form = open(viewerData(QStringLiteral("five.exe")));
    QTest::keyClick(form->hexPanel()->list(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->viewMode(), ViewMode::None);
    EXPECT_EQ(form->iconList()->count(), 0);
}

// Opened at a place (a text search's match): the text view with the match selected, a long
// line's piece found by its column; the hex view on the match's line.
TEST_F(ImageFormTest, OpensAtAPlace) {
    QByteArray text = "first\nsecond line\n";
    text += QByteArray(viewer::TextDocument::MaxLineLength + 10, 'x') + "needle\n";
    const QString path = file(QStringLiteral("at.txt"), text);
    const ViewerServices services{
        dialogs, launcher, language, english, dir.filePath(QStringLiteral("vxcmd.ini")), out};
    for (const auto& [line, column, expected] :
         {std::tuple{qint64(2), 7, "line"},
          std::tuple{qint64(3), int(viewer::TextDocument::MaxLineLength) + 10, "need"}}) {
        SCOPED_TRACE(line);
        TImageForm form(path, services);
        form.openAt({line, column, 4, 0});
        form.show();
        settle(form);
        EXPECT_EQ(form.textView()->selectedText(), QString::fromLatin1(expected));
    }

    const QString hex = file(QStringLiteral("at.bin"), QByteArray(4096, 'h'));
    TImageForm form(hex, services);
    form.openAt({1, 0, 1, 16 * 100 + 3});
    form.show();
    settle(form);
    // The selected row is the one of offset 1603: 1600 = 0x640.
    const QString row = form.hexPanel()->list()->currentIndex().data().toString();
    EXPECT_TRUE(row.contains(QStringLiteral("640"), Qt::CaseInsensitive)) << row.toStdString();
}

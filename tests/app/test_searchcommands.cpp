// The file search through the main window: Alt+F7 over the active panel's folder, the jump
// into the panel it came from, the trash, and "ZED" with nothing left outside CD-ROM drives.
#include "mainformfixture.h"

#include "app/searchcommands.h"
#include "fileops/ui/propertiesdialog.h"
#include "platform/ui/widgetdialogs.h"
#include "search/resultmodel.h"
#include "search/ui/searchform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class SearchCommandsTest : public MainFormFixture {
protected:
    SearchCommandsTest() {
        addVolume("/");
        makeTree({"left/deep/", "right/", "left/deep/target.txt", "left/other.bin"});
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
    }

    SearchForm* openSearch(MainForm& form) {
        QTest::keyClick(&form, Qt::Key_F7, Qt::AltModifier);
        SearchForm* window = form.searchCommands()->window();
        EXPECT_NE(window, nullptr);
        return window;
    }

    static bool search(SearchForm& window, const QString& text) {
        window.findChild<QLineEdit*>(QStringLiteral("KeresoFormEdit"))->setText(text);
        QSignalSpy ended(&window, &SearchForm::searchEnded);
        window.KeresesButtonClick();
        return ended.wait(10000);
    }
};

TEST_F(SearchCommandsTest, AltF7SearchesTheActiveFolderAndJumpSelectsTheResult) {
    auto form = startForm();
    form->setActivePanel(form->rightPanel());
    form->setActivePanel(form->leftPanel());
    SearchForm* window = openSearch(*form);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("ComboBox2"))->currentText(),
              form->leftPanel()->panel().state().folder);
    ASSERT_TRUE(search(*window, QStringLiteral("*.txt")));
    ASSERT_EQ(window->results().count(), 1);

    form->setActivePanel(form->rightPanel());
    auto* list = window->findChild<QListView*>(QStringLiteral("ListBox1"));
    list->setCurrentIndex(window->results().index(0));
    window->jumpToFile();
    settle(*form);
    PanelWidget* left = form->leftPanel();
    EXPECT_EQ(form->activePanel(), left);
    EXPECT_EQ(platform::Path::fromString(left->panel().state().folder),
              platform::Path::fromString(path("left/deep")));
    EXPECT_EQ(left->currentRow(), rowOf(left, QStringLiteral("target.txt")));
    window->close();
}

TEST_F(SearchCommandsTest, DeleteMovesTheResultsToTheTrashAndRereadsThePanels) {
    auto form = startForm();
    SearchForm* window = openSearch(*form);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(search(*window, QStringLiteral("*.bin")));
    ASSERT_EQ(window->results().count(), 1);
    auto* list = window->findChild<QListView*>(QStringLiteral("ListBox1"));
    list->selectionModel()->select(window->results().index(0), QItemSelectionModel::Select);
    dialogs.messageAnswers = {platform::Yes};
    window->deleteSelected();
    ASSERT_TRUE(waitUntil([&] { return window->results().count() == 0; }));
    settle(*form);
    EXPECT_FALSE(QFile::exists(path("left/other.bin")));
    EXPECT_EQ(rowOf(form->leftPanel(), QStringLiteral("other.bin")), -1);
    window->close();
}

TEST_F(SearchCommandsTest, TheSearchWindowsQuestionsStandOverIt) {
    // The program's own dialogs: a box over the main window would bring the main window in
    // front of the search window.
    platform::WidgetDialogs real;
    auto form = std::make_unique<MainForm>(MainFormServices{volumes, real, launcher});
    real.setParent(form.get());
    form->show();
    settle(*form);
    SearchForm* window = openSearch(*form);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(search(*window, QStringLiteral("*.bin")));
    auto* list = window->findChild<QListView*>(QStringLiteral("ListBox1"));
    list->selectionModel()->select(window->results().index(0), QItemSelectionModel::Select);
    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        owner = box->parentWidget();
        box->reject(); // Esc: Cancel
    });
    window->deleteSelected();
    EXPECT_EQ(owner, window);
    EXPECT_TRUE(QFile::exists(path("left/other.bin")));
    window->close();
}

TEST_F(SearchCommandsTest, PropertiesOfResultsOpenTheF2WindowOverTheSearchWindow) {
    auto form = startForm();
    SearchForm* window = openSearch(*form);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(search(*window, QStringLiteral("*t*")));
    ASSERT_EQ(window->results().count(), 2);
    auto* list = window->findChild<QListView*>(QStringLiteral("ListBox1"));
    const struct {
        std::vector<int> rows;
        const char* title;
    } cases[] = {{{0}, "Properties of "}, {{0, 1}, "Properties of 2 items"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        list->clearSelection();
        for (const int row : c.rows) {
            list->selectionModel()->select(window->results().index(row),
                                           QItemSelectionModel::Select);
        }
        window->showProperties();
        const QList<PropertiesDialog*> shown = window->findChildren<PropertiesDialog*>();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.front()->windowTitle().startsWith(QLatin1String(c.title)))
            << shown.front()->windowTitle().toStdString();
        delete shown.front();
    }
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.messages().join("|").toStdString();
    window->close();
}

TEST_F(SearchCommandsTest, ZedWithOnlyCdRomResultsSaysSo) {
    makeTree({"cd/", "cd/disc.txt"});
    platform::Volume cd;
    cd.mountPoint = path("cd");
    cd.fsType = QStringLiteral("iso9660");
    volumes.list.push_back({cd, DefaultSpace});
    auto form = startForm();
    ResultModel results;
    results.append({QFile::encodeName(path("cd/disc.txt"))});
    dialogs.clear();
    form->searchCommands()->openZed(results);
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("No files selected!\ror \rAccess denied")});
}

} // namespace

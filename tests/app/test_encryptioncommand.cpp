// The "E/D" button of the main window: which files reach the encryption window, the message
// when there are none, and the panel read again afterwards.
#include "app/configfile.h"
#include "app/mainform.h"

#include "archive/fileencryption.h"
#include "archive/ui/encryptedform.h"
#include "platform/launcher.h"
#include "platform/scripteddialogs.h"
#include "platform/volumes.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class EncryptionCommandTest : public ::testing::Test {
protected:
    EncryptionCommandTest() {
        platform::Volume root;
        root.mountPoint = QStringLiteral("/");
        volumes.list.push_back({root, platform::SpaceInfo{1024 * 1024, 4 * 1024 * 1024}});
        folder = dir.path() + QStringLiteral("/work/");
        QDir().mkpath(folder + QStringLiteral("sub"));
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            QFile f(folder + QLatin1String(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(5000, name[0]));
        }
    }
    ~EncryptionCommandTest() override { QFile::remove(ConfigFile::configFilePath()); }

    std::unique_ptr<MainForm> start() {
        EXPECT_EQ(ConfigFile::createConfigFolder(), 0);
        QFile config(ConfigFile::configFilePath());
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(("[MainForm]\nBalDrive=/\nBalDirectory=" + folder +
                      "\nJobbDrive=/\nJobbDirectory=" + folder + "\n[lang]\ntype=1\n")
                         .toUtf8());
        config.close();
        auto form = std::make_unique<MainForm>(MainFormServices{volumes, dialogs, launcher});
        form->show();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        return form;
    }

    // Selects exactly the entries with these names in the left panel.
    static void select(MainForm& form, const QStringList& names) {
        PanelWidget* panel = form.leftPanel();
        form.setActivePanel(panel);
        QItemSelectionModel* selection = panel->list()->selectionModel();
        selection->clearSelection();
        const auto& entries = panel->panel().state().entries;
        for (std::size_t row = 0; row < entries.size(); ++row) {
            if (names.contains(entries[row].RealName)) {
                const QModelIndex index = panel->list()->model()->index(int(row), 0);
                selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            }
        }
    }

    // Clicks "E/D"; while the encryption window is open, drive() works it, then it closes.
    // Returns whether a window opened.
    static bool pressEncrypt(MainForm& form, const std::function<void(TEcryptedForm&)>& drive) {
        bool opened = false;
        QTimer::singleShot(0, &form, [&] {
            auto* window = qobject_cast<TEcryptedForm*>(QApplication::activeModalWidget());
            if (!window) {
                return;
            }
            opened = true;
            drive(*window);
            window->closeButton()->click();
        });
        QToolButton* button = stripButton(form);
        EXPECT_TRUE(button);
        if (button) {
            button->click();
        }
        QCoreApplication::processEvents();
        return opened;
    }

    static QToolButton* stripButton(MainForm& form) {
        for (QToolButton* b : form.findChildren<QToolButton*>()) {
            if (b->text() == QLatin1String("E/D")) {
                return b;
            }
        }
        return nullptr;
    }

    QTemporaryDir dir;
    QString folder;
    platform::FakeVolumes volumes;
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
};

TEST_F(EncryptionCommandTest, SelectedFilesAreEncryptedThroughTheWindow) {
    auto form = start();
    const QByteArray plainA = readAll(folder + "a.txt");
    const QByteArray plainC = readAll(folder + "c.txt");
    select(*form, {"a.txt", "c.txt", "sub"});
    const int row = form->leftPanel()->currentRow();

    QString title;
    QStringList listed;
    dialogs.defaultAnswer = platform::Ok;
    const bool opened = pressEncrypt(*form, [&](TEcryptedForm& window) {
        title = window.windowTitle();
        for (int i = 0; i < window.listBox()->count(); ++i) {
            listed << window.listBox()->item(i)->text();
        }
        QTest::keyClicks(window.passwordEdit(), QStringLiteral("through-the-window"));
        window.encryptButton()->click();
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(stripButton(*form)->toolTip(), QStringLiteral("Encrypt\nDecrypt"));
    EXPECT_EQ(title, form->windowTitle());
    EXPECT_EQ(listed, QStringList({folder + "a.txt", folder + "c.txt"}))
        << "the folder is left out";
    ASSERT_EQ(dialogs.messages().size(), 2); // the confirmation and "Done"
    EXPECT_EQ(dialogs.messages()[1], QStringLiteral("Done"));

    archive::FileEncryption reference(
        archive::FileEncryption::keyTextFor(QStringLiteral("through-the-window")));
    for (const auto& [name, plain] : {std::pair{"a.txt", plainA}, std::pair{"c.txt", plainC}}) {
        const QString copy = dir.path() + QStringLiteral("/reference");
        QFile::remove(copy);
        QFile::copy(folder + QLatin1String(name), copy);
        ASSERT_TRUE(reference.DecryptFileInPlace(copy));
        EXPECT_EQ(readAll(copy), plain) << name;
    }
    EXPECT_EQ(readAll(folder + "b.txt"), QByteArray(5000, 'b'));
    // The panel was read again and the cursor stayed.
    EXPECT_EQ(form->leftPanel()->currentRow(), row);
}

TEST_F(EncryptionCommandTest, NoFilesSaysSoAndTheDriveListDoesNothing) {
    auto form = start();
    select(*form, {"sub"});
    EXPECT_FALSE(pressEncrypt(*form, [](TEcryptedForm&) {}));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("No files selected!\ror \rAccess denied"));
    EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Information);

    form->config().english = false;
    pressEncrypt(*form, [](TEcryptedForm&) {});
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8("Nincs file kiválasztva!\rvagy \rA hozzáféfés le van tiltva"));

    // The drive list: no window and no message.
    dialogs.clear();
    form->leftPanel()->panel().readRootView();
    form->leftPanel()->selectAll();
    EXPECT_FALSE(pressEncrypt(*form, [](TEcryptedForm&) {}));
    EXPECT_TRUE(dialogs.calls.empty());
}

} // namespace

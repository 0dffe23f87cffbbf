// The "E/D" button of the main window: which files reach the encryption window, the message
// when there are none, and the panel read again afterwards.
#include "mainformfixture.h"

#include "encryption/fileencryption.h"
#include "encryption/ui/encryptedform.h"
#include "encryption/ui/passwordpanel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class EncryptionCommandTest : public MainFormFixture {
protected:
    EncryptionCommandTest() {
        addVolume("/");
        folder = path("work/");
        makeTree({"work/sub/"});
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            writeFile(folder + QLatin1String(name), QByteArray(5008, name[0]));
        }
        leftFolder = rightFolder = folder;
        writeConfig();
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
        settle(form);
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

    QString folder;
};

TEST_F(EncryptionCommandTest, SelectedFilesAreEncryptedThroughTheWindow) {
    auto form = startForm();
    const QByteArray plainA = readAll(folder + "a.txt");
    const QByteArray plainC = readAll(folder + "c.txt");
    selectInLeftPanel(*form, {"a.txt", "c.txt", "sub"});
    const int row = form->leftPanel()->currentRow();

    QString title;
    QStringList listed;
    dialogs.defaultAnswer = platform::Ok;
    const bool opened = pressEncrypt(*form, [&](TEcryptedForm& window) {
        title = window.windowTitle();
        for (int i = 0; i < window.listBox()->count(); ++i) {
            listed << window.listBox()->item(i)->text();
        }
        QTest::keyClicks(window.passwordPanel().edit(), QStringLiteral("through-the-window"));
        QTest::keyClicks(window.passwordPanel().repeatEdit(), QStringLiteral("through-the-window"));
        settle(*form);
        window.encryptButton()->click();
        // The run is a job: the window stays responsive until it ends. Its password check is
        // a deliberately slow hash, which takes seconds on a busy machine.
        EXPECT_TRUE(waitUntil([&] { return !window.running(); }, 120000));
        settle(*form);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(stripButton(*form)->toolTip(), QStringLiteral("Encrypt\nDecrypt"));
    EXPECT_EQ(title, form->windowTitle());
    EXPECT_EQ(listed, QStringList({folder + "a.txt", folder + "c.txt"}))
        << "the folder is left out";
    ASSERT_EQ(dialogs.messages().size(), 2); // the confirmation and "Done"
    EXPECT_EQ(dialogs.messages()[1], QStringLiteral("Done"));

    encryption::FileEncryption reference(
        encryption::FileEncryption::keyTextFor(QStringLiteral("through-the-window")));
    for (const auto& [name, plain] : {std::pair{"a.txt", plainA}, std::pair{"c.txt", plainC}}) {
        const QString copy = dir.path() + QStringLiteral("/reference");
        QFile::remove(copy);
        QFile::copy(folder + QLatin1String(name), copy);
        // The copy lost the password check with its attributes.
        ASSERT_TRUE(reference.DecryptFileInPlace(copy, {}, true));
        EXPECT_EQ(readAll(copy), plain) << name;
    }
    EXPECT_EQ(readAll(folder + "b.txt"), QByteArray(5008, 'b'));
    // The panel was read again and the cursor stayed.
    EXPECT_EQ(form->leftPanel()->currentRow(), row);
}

TEST_F(EncryptionCommandTest, NoFilesSaysSoAndTheDriveListDoesNothing) {
    auto form = startForm();
    selectInLeftPanel(*form, {"sub"});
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
    settle(*form);
    form->leftPanel()->selectAll();
    EXPECT_FALSE(pressEncrypt(*form, [](TEcryptedForm&) {}));
    EXPECT_TRUE(dialogs.calls.empty());
}

} // namespace

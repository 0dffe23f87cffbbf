#include "fileoperationfixture.h"

#include "platform/interfacelanguage.h"
#include "platform/ui/progressoperationui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <future>
#include <thread>

using namespace platform;
using namespace fotest;

namespace {

QWidget* modalNamed(const QString& name) {
    QWidget* w = QApplication::activeModalWidget();
    return w && w->objectName() == name ? w : nullptr;
}

QAbstractButton* button(QWidget* dialog, const char* name) {
    return dialog->findChild<QAbstractButton*>(QLatin1String(name));
}

// Acts on the modal dialog called name as soon as it shows. A timer, because a dialog
// asked on the GUI thread runs its own event loop, where only timers and events reach us.
class WhenModal {
public:
    WhenModal(const QString& name, std::function<void(QWidget*)> act) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this, name, act] {
            if (QWidget* dialog = modalNamed(name)) {
                timer_.stop();
                act(dialog);
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

// Runs f on a worker thread while the GUI thread keeps its events going; returns f's result.
// Should a test fail to answer, open questions are closed so the worker can end.
template <typename F> auto onWorker(F f, const std::function<void()>& meanwhile = {}) {
    auto done = std::async(std::launch::async, f);
    const auto ready = [&] {
        return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    if (meanwhile) {
        meanwhile();
    }
    if (!QTest::qWaitFor(ready, 20000)) {
        ADD_FAILURE() << "the worker did not end";
        while (!ready()) {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->reject();
            }
            QTest::qWait(50);
        }
    }
    return done.get();
}

TEST(ProgressOperationUiTest, WindowAppearsOnlyWhenTheOperationTakesLonger) {
    ProgressOperationUi ui;
    ui.started(OperationKind::Copy);
    ui.finished();
    ASSERT_TRUE(ui.progressWindow());
    QTest::qWait(ProgressOperationUi::ShowDelayMs + 200);
    EXPECT_FALSE(ui.progressWindow()->isVisible());

    ui.started(OperationKind::Move);
    OperationProgress p;
    p.kind = OperationKind::Move;
    p.currentName = "/data/current.bin";
    p.bytesDone = 1 << 20;
    p.bytesTotal = 4 << 20;
    p.itemsDone = 1;
    p.itemsTotal = 3;
    ui.progress(p);
    EXPECT_FALSE(ui.progressWindow()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.progressWindow()->isVisible(); }, 3000));
    QTest::qWait(150);
    QStringList texts;
    for (QLabel* label : ui.progressWindow()->findChildren<QLabel*>()) {
        texts << label->text() << label->toolTip();
    }
    EXPECT_TRUE(texts.contains("Moving 1 of 3 items")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("/data/current.bin")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.join('|').contains(" of ")) << texts.join('|').toStdString();

    EXPECT_FALSE(ui.cancelRequested());
    QTest::mouseClick(button(ui.progressWindow(), "cancel"), Qt::LeftButton);
    EXPECT_TRUE(ui.cancelRequested());
    ui.finished();
    EXPECT_FALSE(ui.progressWindow()->isVisible());
    // A new operation starts without the old Cancel.
    ui.started(OperationKind::Copy);
    EXPECT_FALSE(ui.cancelRequested());
    ui.finished();
}

TEST(ProgressOperationUiTest, QuestionsFromAWorkerAreAskedOnTheGuiThread) {
    ProgressOperationUi ui;
    Conflict conflict;
    conflict.sourcePath = "/a/x.txt";
    conflict.targetPath = "/b/x.txt";
    Conflict sameItem = conflict;
    sameItem.sameItem = true;
    sameItem.canReplace = false;

    struct Case {
        const char* name;
        Conflict conflict;
        const char* press;
        bool applyToAll;
        ConflictAction expected;
        bool replaceOffered;
    };
    const std::vector<Case> cases = {
        {"replace", conflict, "replace", false, ConflictAction::Replace, true},
        {"skip for all", conflict, "skip", true, ConflictAction::Skip, true},
        {"keep both", conflict, "keepBoth", false, ConflictAction::KeepBoth, true},
        {"cancel", conflict, "cancel", false, ConflictAction::Cancel, true},
        {"onto itself", sameItem, "keepBoth", false, ConflictAction::KeepBoth, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WhenModal answering("operationConflict", [&](QWidget* dialog) {
            EXPECT_EQ(button(dialog, "replace") != nullptr, c.replaceOffered);
            if (c.applyToAll) {
                dialog->findChild<QCheckBox*>("applyToAll")->setChecked(true);
            }
            QTest::mouseClick(button(dialog, c.press), Qt::LeftButton);
        });
        const ConflictAnswer answer = onWorker([&] { return ui.askConflict(c.conflict); });
        EXPECT_EQ(answer.action, c.expected);
        EXPECT_EQ(answer.applyToAll, c.applyToAll);
    }

    WhenModal merging("operationMerge", [&](QWidget* dialog) {
        dialog->findChild<QCheckBox*>("applyToAll")->setChecked(true);
        QTest::mouseClick(button(dialog, "merge"), Qt::LeftButton);
    });
    const MergeAnswer merge = onWorker([&] { return ui.askMerge(conflict); });
    EXPECT_EQ(merge.action, MergeAction::Merge);
    EXPECT_TRUE(merge.applyToAll);

    WhenModal deleting("operationPermanentDelete", [&](QWidget* dialog) {
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            texts << label->text();
        }
        EXPECT_TRUE(texts.join('\n').contains("/dev/shm/x"));
        EXPECT_TRUE(texts.join('\n').contains("no trash here"));
        QTest::mouseClick(button(dialog, "delete"), Qt::LeftButton);
    });
    const PermanentDeleteAnswer permanent =
        onWorker([&] { return ui.askPermanentDelete("/dev/shm/x", "no trash here"); });
    EXPECT_EQ(permanent.action, PermanentDeleteAction::Delete);

    QString shown;
    WhenModal telling("operationMessage", [&](QWidget* dialog) {
        shown = static_cast<QMessageBox*>(dialog)->text();
        static_cast<QMessageBox*>(dialog)->accept();
    });
    onWorker([&] {
        ui.showMessage("Refused for a reason.");
        return 0;
    });
    EXPECT_EQ(shown, "Refused for a reason.");
}

// In a Hungarian session the engine's windows and its own reasons speak Hungarian too, from
// the built-in table; English stays the default.
TEST(ProgressOperationUiTest, WindowsAndReasonsInBothLanguages) {
    struct Case {
        bool english;
        const char* title;
        QStringList buttons; // delete, skip, cancel
        const char* applyToAll;
        const char* refusal;
    };
    const std::vector<Case> cases = {
        {true,
         "Delete permanently?",
         {"Delete", "Skip", "Cancel"},
         "Do this for all items",
         "Cannot copy \"tree\" into"},
        {false,
         "Végleges törlés?",
         {"Törlés", "Kihagyás", "Mégsem"},
         "Minden elemnél így legyen",
         "„tree” nem másolható ide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english ? "English" : "Hungarian");
        ProgressOperationUi ui;
        ui.setEnglish(c.english);
        WhenModal deleting("operationPermanentDelete", [&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), c.title);
            QStringList buttons;
            for (const char* name : {"delete", "skip", "cancel"}) {
                buttons << button(dialog, name)->text();
            }
            EXPECT_EQ(buttons, c.buttons);
            EXPECT_EQ(dialog->findChild<QCheckBox*>("applyToAll")->text(), c.applyToAll);
            QTest::mouseClick(button(dialog, "skip"), Qt::LeftButton);
        });
        EXPECT_EQ(onWorker([&] { return ui.askPermanentDelete("/x", "reason").action; }),
                  PermanentDeleteAction::Skip);

        // The engine's refusal comes in the window's language.
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/tree/inner/file.txt", "x");
        QString shown;
        WhenModal telling("operationMessage", [&](QWidget* dialog) {
            shown = static_cast<QMessageBox*>(dialog)->text();
            static_cast<QMessageBox*>(dialog)->accept();
        });
        onWorker([&] {
            FileOperation op(ui);
            return op.copy(itemsOf({tmp.path() + "/tree"}), tmp.path() + "/tree/inner").aborted;
        });
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.refusal))) << shown.toStdString();
    }
}

// A window made without being told the language (the zip window's) speaks the interface
// language, and an archive's conflict is titled by unzipping, not copying.
TEST(ProgressOperationUiTest, AnUnzipConflictInTheInterfaceLanguage) {
    for (const bool english : {true, false}) {
        platform::InterfaceLanguage::apply(english);
        ProgressOperationUi ui;
        QString title;
        QString skip;
        WhenModal asking("operationConflict", [&](QWidget* dialog) {
            title = dialog->windowTitle();
            skip = button(dialog, "skip")->text();
            QTest::mouseClick(button(dialog, "skip"), Qt::LeftButton);
        });
        Conflict conflict;
        conflict.kind = OperationKind::Unzip;
        conflict.sourcePath = QStringLiteral("a.txt");
        conflict.targetPath = QStringLiteral("/x/a.txt");
        EXPECT_EQ(onWorker([&] { return ui.askConflict(conflict).action; }), ConflictAction::Skip);
        EXPECT_EQ(title, english ? QStringLiteral("Unzip: name conflict")
                                 : QString::fromUtf8("Kicsomagolás: névütközés"));
        EXPECT_EQ(skip, english ? QStringLiteral("Skip") : QString::fromUtf8("Kihagyás"));
    }
}

TEST(ProgressOperationUiTest, FailuresAreListedWithTheirReasons) {
    ProgressOperationUi ui;
    ui.started(OperationKind::Delete);
    QStringList rows;
    WhenModal reading("operationFailures", [&](QWidget* dialog) {
        auto* list = dialog->findChild<QTreeWidget*>("failureList");
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            rows << list->topLevelItem(i)->text(0) + " | " + list->topLevelItem(i)->text(1);
        }
        static_cast<QDialog*>(dialog)->accept();
    });
    ui.showFailures(
        {{"/a/one", "Permission denied", EACCES}, {"/a/two", "Input/output error", EIO}});
    ui.finished();
    EXPECT_EQ(rows, (QStringList{"/a/one | Permission denied", "/a/two | Input/output error"}));
}

// The whole way: a copy on a worker thread with the real window, a conflict on the way, the
// window shown while the GUI thread stays free, and Cancel stopping the copy.
TEST(ProgressOperationUiTest, WorkerCopyWithTheRealWindowCanBeCancelled) {
    QTemporaryDir tmp;
    for (int i = 0; i < 40; ++i) {
        writeFile(tmp.path() + QString("/src/f%1.txt").arg(i, 2, 10, QChar('0')), "data");
    }
    writeFile(tmp.path() + "/dst/f00.txt", "old");
    QStringList paths;
    for (int i = 0; i < 40; ++i) {
        paths << tmp.path() + QString("/src/f%1.txt").arg(i, 2, 10, QChar('0'));
    }
    const ItemSet items = itemsOf(paths);
    ProgressOperationUi ui;
    std::atomic<int> opened{0};
    WhenModal skipping("operationConflict", [](QWidget* dialog) {
        QTest::mouseClick(button(dialog, "skip"), Qt::LeftButton);
    });
    const OperationResult result = onWorker(
        [&] {
            FileOperation op(ui);
            // A slow source: the copy lasts well beyond the window's delay.
            op.setFaultHook([&](IoStep step, const QString&) {
                if (step == IoStep::OpenSource) {
                    ++opened;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                return 0;
            });
            return op.copy(items, tmp.path() + "/dst");
        },
        [&] {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return ui.progressWindow() && ui.progressWindow()->isVisible(); }, 10000));
            // The window is not modal: the rest of the program goes on.
            EXPECT_EQ(ui.progressWindow()->windowModality(), Qt::NonModal);
            QTest::mouseClick(button(ui.progressWindow(), "cancel"), Qt::LeftButton);
        });
    EXPECT_TRUE(result.cancelled);
    EXPECT_LT(opened.load(), 40);
    EXPECT_EQ(readFile(tmp.path() + "/dst/f00.txt"), "old");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.progressWindow()->isVisible(); }, 5000));
}

} // namespace

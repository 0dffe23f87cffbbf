// The progress window of an operation and the questions asked on its way.
#include "platform/ui/progressoperationui.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace platform;

QDialog* openModal(const char* name) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->objectName() == QLatin1String(name) ? dialog : nullptr;
}

// A question that stays open longer than the window's delay must not end up under the progress
// window: the window waits until the question is answered, then appears once its delay is over.
TEST(ProgressWindowTest, DoesNotAppearOverAnOpenQuestion) {
    ProgressOperationUi ui;
    Conflict conflict;
    conflict.sourcePath = QStringLiteral("/a/x.txt");
    conflict.targetPath = QStringLiteral("/b/x.txt");
    bool shownDuringQuestion = true;
    QTimer answering;
    answering.setInterval(10);
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (QDialog* dialog = openModal("operationConflict")) {
            answering.stop();
            QTest::qWait(ProgressOperationUi::ShowDelayMs * 2);
            shownDuringQuestion = ui.progressWindow()->isVisible();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("skip")),
                              Qt::LeftButton);
        }
    });
    answering.start();

    std::atomic<bool> release{false};
    auto worker = std::async(std::launch::async, [&] {
        ui.started(OperationKind::Copy);
        const ConflictAnswer answer = ui.askConflict(conflict);
        while (!release) {
            QThread::msleep(5);
        }
        ui.finished();
        return answer.action;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.progressWindow() != nullptr; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !answering.isActive(); }, 5000));
    EXPECT_FALSE(shownDuringQuestion);
    // The operation goes on after the answer: now the window comes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.progressWindow()->isVisible(); }, 5000));
    release = true;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        5000));
    EXPECT_EQ(worker.get(), ConflictAction::Skip);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.progressWindow()->isVisible(); }, 5000));
}

// The failures close the operation: their list replaces the progress window instead of opening
// under it, whether the window was already up or not yet.
TEST(ProgressWindowTest, FailureListReplacesTheProgressWindow) {
    for (const bool windowUp : {false, true}) {
        SCOPED_TRACE(windowUp ? "window already shown" : "window not yet shown");
        ProgressOperationUi ui;
        ui.started(OperationKind::Copy);
        if (windowUp) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return ui.progressWindow()->isVisible(); }, 5000));
        }
        bool progressVisible = true;
        bool listed = false;
        QTimer reading;
        reading.setInterval(10);
        QObject::connect(&reading, &QTimer::timeout, [&] {
            if (QDialog* dialog = openModal("operationFailures")) {
                reading.stop();
                QTest::qWait(ProgressOperationUi::ShowDelayMs * 2);
                progressVisible = ui.progressWindow()->isVisible();
                listed = true;
                dialog->accept();
            }
        });
        reading.start();
        ui.showFailures({{QStringLiteral("/ro/a.txt"), QStringLiteral("Permission denied"), 13}});
        ui.finished();
        EXPECT_TRUE(listed);
        EXPECT_FALSE(progressVisible);
        QTest::qWait(ProgressOperationUi::ShowDelayMs + 100);
        EXPECT_FALSE(ui.progressWindow()->isVisible());
    }
}

} // namespace

#pragma once
// Two panels with their widgets over a temporary folder, scripted dialogs and a scripted
// operation UI, and the command objects wired to them as the main window does.
#include "fileops/filecommands.h"
#include "fileops/ui/attributecommand.h"
#include "fileops/ui/renamer.h"
#include "support/fakelauncher.h"
#include "support/fakevolumes.h"

#include "panels/panel.h"
#include "panels/ui/panelwidget.h"
#include "platform/deadlinecall.h"
#include "platform/iconlist.h"
#include "platform/joblist.h"
#include "platform/launcher.h"
#include "platform/shellnamespace.h"
#include "platform/textdecoding.h"
#include "platform/volumes.h"
#include "support/panelwait.h"
#include "support/scripteddialogs.h"
#include "support/scriptedoperationui.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

// Hands every call to the fixture's ScriptedOperationUi, one at a time (operations running
// side by side share it); can hold a worker at its start.
class ForwardingUi : public platform::OperationUi {
public:
    ForwardingUi(platform::ScriptedOperationUi& target, std::atomic<bool>& hold)
        : target_(target), hold_(hold) {}
    void started(platform::OperationKind kind) override {
        while (hold_) {
            QThread::msleep(2);
        }
        const std::lock_guard lock(mutex());
        target_.started(kind);
    }
    void progress(const platform::OperationProgress& p) override {
        const std::lock_guard lock(mutex());
        target_.progress(p);
    }
    bool cancelRequested() override {
        const std::lock_guard lock(mutex());
        return target_.cancelRequested();
    }
    platform::ConflictAnswer askConflict(const platform::Conflict& c) override {
        const std::lock_guard lock(mutex());
        return target_.askConflict(c);
    }
    platform::MergeAnswer askMerge(const platform::Conflict& c) override {
        const std::lock_guard lock(mutex());
        return target_.askMerge(c);
    }
    platform::PermanentDeleteAnswer askPermanentDelete(const QString& path,
                                                       const QString& reason) override {
        const std::lock_guard lock(mutex());
        return target_.askPermanentDelete(path, reason);
    }
    void showMessage(const QString& text) override {
        const std::lock_guard lock(mutex());
        target_.showMessage(text);
    }
    void showFailures(const std::vector<platform::OperationFailure>& f) override {
        const std::lock_guard lock(mutex());
        target_.showFailures(f);
    }
    void finished() override {
        const std::lock_guard lock(mutex());
        target_.finished();
    }

private:
    static std::mutex& mutex() {
        static std::mutex shared;
        return shared;
    }

    platform::ScriptedOperationUi& target_;
    std::atomic<bool>& hold_;
};

class CommandsFixture : public ::testing::Test {
protected:
    CommandsFixture()
        : shell(volumes), services{volumes,  shell, dialogs,
                                   launcher, icons, [this] { return settings.english; },
                                   &jobs},
          leftLogic(PanelSide::Left, services), rightLogic(PanelSide::Right, services),
          left(leftLogic), right(rightLogic) {
        platform::Volume root;
        root.mountPoint = QStringLiteral("/");
        volumes.list.push_back({root, platform::SpaceInfo{1024 * 1024, 4 * 1024 * 1024}});
        ui.defaultPermanentDeleteAnswer = {platform::PermanentDeleteAction::Delete, true};
        host.left = &leftLogic;
        host.right = &rightLogic;
        host.active = [this] { return activeLeft ? &leftLogic : &rightLogic; };
        host.selectedRows = [this](const Panel& panel) {
            return (&panel == &leftLogic ? left : right).selectedRows();
        };
        host.dialogs = &dialogs;
        host.settings = [this] { return settings; };
        host.makeUi = [this](bool) { return std::make_unique<ForwardingUi>(ui, hold); };
        host.jobs = &jobs;
        host.text = [](int, const QString& builtIn) { return builtIn; };
        host.languageLoaded = [] { return false; };
        commands = std::make_unique<FileCommands>(host);
        renamer = std::make_unique<Renamer>(host, &left, &right);
        attributes = std::make_unique<AttributeCommand>(host);
        QObject::connect(commands.get(), &FileCommands::workerFinished, [this] { ++finished_; });
    }
    ~CommandsFixture() override {
        hold = false;
        settle();
        commands.reset();
    }

    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    void makeFile(const QString& relative, const QByteArray& data = "x") const {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    void makeFolder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(path(relative))); }
    static void show(PanelWidget& w, const QString& folder) {
        w.panel().readFolder(folder);
        ASSERT_TRUE(waitForRead(w.panel()));
    }
    // Lets a command's first steps on a worker (its drive's deadline) answer; its questions
    // come after them, from the event loop when the drive takes more than a moment.
    static bool answered() {
        return waitUntil([] { return !platform::DeadlineCall::anyWaiting(); });
    }
    // Lets every job end and the reads it asked for arrive.
    bool settle() {
        const bool done = waitUntil([this] {
            return !jobs.anyRunning() && !leftLogic.isReading() && !rightLogic.isReading() &&
                   !platform::DeadlineCall::anyWaiting();
        });
        QCoreApplication::processEvents();
        return done && waitForRead(leftLogic) && waitForRead(rightLogic);
    }
    static int rowOf(PanelWidget& w, const QString& name) {
        const auto& entries = w.panel().state().entries;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].RealName == name) {
                return int(i);
            }
        }
        return -1;
    }
    // Selects exactly these names (".." included when asked for).
    static void select(PanelWidget& w, const QStringList& names) {
        w.list()->selectionModel()->clearSelection();
        for (const QString& name : names) {
            const int row = rowOf(w, name);
            ASSERT_GE(row, 0) << name.toStdString();
            const QModelIndex index = w.panel().model().index(row, 0);
            w.list()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select |
                                                                   QItemSelectionModel::Rows);
        }
    }
    static QStringList names(PanelWidget& w) {
        QStringList list;
        for (const TFileEntry& e : w.panel().state().entries) {
            list.push_back(e.RealName);
        }
        return list;
    }
    // Lets a job end, its completion run and the panels read what it changed.
    bool waitForWorkers() {
        if (!waitUntil([this] { return finishedBefore_ != finished_; })) {
            return false;
        }
        finishedBefore_ = finished_;
        return settle();
    }

    QTemporaryDir dir;
    platform::FakeVolumes volumes;
    platform::ShellNamespace shell;
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    platform::IconList icons;
    platform::JobList jobs;
    PanelServices services;
    Panel leftLogic;
    Panel rightLogic;
    PanelWidget left;
    PanelWidget right;
    platform::ScriptedOperationUi ui;
    std::atomic<bool> hold{false};
    CommandSettings settings;
    bool activeLeft = true;
    FileCommandHost host;
    std::unique_ptr<FileCommands> commands;
    std::unique_ptr<Renamer> renamer;
    std::unique_ptr<AttributeCommand> attributes;
    int finished_ = 0;
    int finishedBefore_ = 0;
};

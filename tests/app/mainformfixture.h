// What the tests of the whole main window share: the services it is given (fake drives, scripted
// questions, a launcher that only records), a temporary folder to work in, the config file that
// tells the window which folders its panels open, and starting it on the offscreen screen.
#pragma once

#include "app/commandlinecommands.h"
#include "app/mainform.h"
#include "settings/configfile.h"
#include "support/fakelauncher.h"
#include "support/fakevolumes.h"

#include "platform/deadlinecall.h"
#include "platform/joblist.h"
#include "platform/launcher.h"
#include "platform/volumes.h"
#include "support/panelwait.h"
#include "support/scripteddialogs.h"

#include <QAbstractItemView>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>

#include <unistd.h>

// Runs the event loop for about ms milliseconds, for the work the window leaves to timers and
// folder watchers.
inline void pump(int ms = 30) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        usleep(1000);
    }
}

inline void writeFile(const QString& path, const QByteArray& content = {}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

class MainFormFixture : public ::testing::Test {
protected:
    ~MainFormFixture() override {
        QFile::remove(ConfigFile::configFilePath());
        // Commands run from the command line leave a history for the next window.
        CommandLineCommands::waitForSaves();
        QFile::remove(CommandLineCommands::historyPath());
    }

    QString path(const QString& relative) const { return dir.path() + "/" + relative; }

    // Makes these folders and empty files below dir, in order; a name ending in "/" is a folder.
    void makeTree(const QStringList& names) const {
        for (const QString& name : names) {
            if (name.endsWith('/')) {
                QDir().mkpath(path(name));
            } else {
                writeFile(path(name));
            }
        }
    }

    // 1 MiB free of 4 MiB.
    static constexpr platform::SpaceInfo DefaultSpace{1024 * 1024, 4 * 1024 * 1024};

    // A drive of the fake mount table; without a size it is a drive that is not ready.
    void addVolume(const QString& mountPoint,
                   std::optional<platform::SpaceInfo> space = DefaultSpace,
                   const QString& label = QString()) {
        platform::Volume v;
        v.mountPoint = mountPoint;
        v.label = label;
        volumes.list.push_back({v, space});
    }

    // The config file the window reads at start: each panel's drive and folder, the English
    // interface, and extra sections as they stand.
    void writeConfig(const QString& extra = QString()) {
        ASSERT_EQ(ConfigFile::createConfigFolder(), 0);
        writeFile(ConfigFile::configFilePath(),
                  ("[MainForm]\nBalDrive=/\nBalDirectory=" + leftFolder + "\nJobbDrive=" +
                   rightDrive + "\nJobbDirectory=" + rightFolder + "\n[lang]\ntype=1\n" + extra)
                      .toUtf8());
    }

    // A new window with the fixture's services, shown; the folders and files given as on the
    // command line.
    std::unique_ptr<MainForm> createForm(const QStringList& startFolders = {},
                                         const QStringList& startItems = {}) {
        auto form = std::make_unique<MainForm>(MainFormServices{volumes, dialogs, launcher},
                                               nullptr, startFolders, startItems);
        form->show();
        return form;
    }

    // A new window, shown and through its first turns of the event loop, with both panels
    // read.
    std::unique_ptr<MainForm> startForm(const QStringList& startFolders = {},
                                        const QStringList& startItems = {}) {
        auto form = createForm(startFolders, startItems);
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        settle(*form);
        return form;
    }

    // Lets the window's jobs end and the panels' reads arrive.
    static void settle(MainForm& form) {
        ASSERT_TRUE(waitUntil([&form] {
            return !form.jobs().anyRunning() && !form.leftPanel()->panel().isReading() &&
                   !form.rightPanel()->panel().isReading() &&
                   !platform::DeadlineCall::anyWaiting();
        }));
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitForRead(form.leftPanel()->panel()));
        ASSERT_TRUE(waitForRead(form.rightPanel()->panel()));
    }

    // The row of the first entry with this name, -1 when there is none.
    static int rowOf(PanelWidget* w, const QString& name) {
        const auto& entries = w->panel().state().entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].RealName == name) {
                return int(i);
            }
        }
        return -1;
    }

    // Makes the left panel active and marks exactly the entries with these names in it, the
    // cursor on the last of them; with no names, neither marks nor a cursor are left.
    static void selectInLeftPanel(MainForm& form, const QStringList& names) {
        PanelWidget* panel = form.leftPanel();
        form.setActivePanel(panel);
        QItemSelectionModel* selection = panel->list()->selectionModel();
        selection->clear();
        const auto& entries = panel->panel().state().entries;
        for (std::size_t row = 0; row < entries.size(); ++row) {
            if (names.contains(entries[row].RealName)) {
                const QModelIndex index = panel->list()->model()->index(int(row), 0);
                selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            }
        }
    }

    QTemporaryDir dir;
    platform::FakeVolumes volumes;
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    // What writeConfig() puts in the config file.
    QString leftFolder;
    QString rightFolder;
    QString rightDrive = QStringLiteral("/");
};

#pragma once
// A left panel with the services the window gives it (the system's volumes and shell places,
// scripted questions, no launching), for the commands that read folders as a panel does.
#include "panels/panel.h"
#include "platform/iconlist.h"
#include "platform/joblist.h"
#include "platform/shellnamespace.h"
#include "platform/volumes.h"
#include "support/fakelauncher.h"
#include "support/scripteddialogs.h"

struct BenchPanel {
    platform::SystemVolumes volumes;
    platform::ShellNamespace shell{volumes};
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    platform::IconList icons;
    platform::JobList jobs;
    Panel panel{PanelSide::Left, PanelServices{volumes, shell, dialogs, launcher, icons,
                                               [] { return true; }, &jobs}};
};

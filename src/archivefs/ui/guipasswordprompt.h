#pragma once
// The password question of a run on a worker: asked over the program's windows on the GUI
// thread while the worker waits for the answer.
#include "archivefs/archivepasswords.h"

class QObject;

namespace platform {
class Dialogs;
}

namespace archivefs {

// gui: an object of the GUI thread that outlives the question (the main window); dialogs must
// live as long. Asked on the GUI thread itself, the question is asked at once.
PasswordPrompt guiPasswordPrompt(QObject* gui, platform::Dialogs& dialogs, bool english);

} // namespace archivefs

#pragma once
// A window of its own opened from the main window (the viewer, the picture search): its
// questions and choosers stand over it, not over the main window, which would come up in
// front of it with them.
class MainForm;
class QDialog;

void execOverMainWindow(MainForm& form, QDialog& window);

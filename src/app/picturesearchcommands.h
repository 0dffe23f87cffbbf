#pragma once
// "Parancsok" > "Képkeresés": the picture search window over the active panel's folder.

class MainForm;

// Opens the picture search modally; a panel that shows a place of the shell does nothing.
void openPictureSearch(MainForm& form);

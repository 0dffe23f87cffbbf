#pragma once
// The "E/D" button: the encryption window over the files selected in the active panel.

class MainForm;

// Does nothing while the active panel shows the drive list. Otherwise collects the selected
// files (none on a CD-ROM drive, no folders, none over 2 GiB); with none, says so; else shows
// the encryption window modally and afterwards reads the active panel again.
void openEncryptionWindow(MainForm& form);

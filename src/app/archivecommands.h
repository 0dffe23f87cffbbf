#pragma once
// The zip ("Z/U", Alt+F9) and checksum ("Cf") commands of the main window.

class MainForm;

// Does nothing while the active panel shows the drive list or a shell place. Otherwise lists
// the selected folders and the selected files no other program writes (on the right panel
// nothing from a CD-ROM on), summing up the folders in a job; with none, says so; else shows
// the zip window modally. Both panels are read again after each run.
void openZipWindow(MainForm& form);

// Does nothing while the active panel shows the drive list or a shell place. Otherwise takes
// the selected files of the active panel; with none, asks for a selection; else shows the
// checksum window modally and reads the panel again when the files were written.
void openChecksumWindow(MainForm& form);

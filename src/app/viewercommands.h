#pragma once
// F3 ("F3 Nézőke") and F4 ("F4 Szerkesztés") of the main window, its buttons and the panels'
// popup entries "Nézőke" and "Szerkesztés".

#include <QString>
#include <QtGlobal>

class MainForm;
class PanelWidget;

// The row F3 and F4 act on: the cursor row when it is selected, else the first selected row;
// -1 when nothing is selected.
int viewedRow(const PanelWidget& panel);

// F3: a file of the active panel opens in the viewer, unless it cannot be opened for reading
// (the system's message) or another program holds it open for writing; a folder, a link or a
// place shows its properties instead.
void viewSelected(MainForm& form);

// A file (a result of a text search) in the viewer at a match: the text view with the match
// selected (line 1-based, column and length in the line's characters), or the hex view at the
// line of offset.
void viewFileAt(MainForm& form, const QString& path, qint64 line, int column, int length,
                qint64 offset);

// F4: a file of the active panel opens in the default application for plain text; anything
// else does nothing.
void editSelected(MainForm& form);

#pragma once

class QFileDialog;

// Where the app's file dialogs open: in the folder the user last chose
// something in, in any of them, else in the home folder; never in the app's
// own working folder, which is wherever it was started from.
namespace DialogFolder {

// Points the dialog at that folder, keeping a file name it proposes.
void prepare(QFileDialog& dialog);
// Remembers the folder of what an accepted dialog chose.
void remember(const QFileDialog& dialog);

} // namespace DialogFolder

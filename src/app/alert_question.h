#pragma once

#include "app/save_before_quit.h"

#include <QList>
#include <QMessageBox>
#include <QString>

#include <utility>

class QWidget;

// The app's questions in a modal alert: the quit questions, a file window's
// or a code tab's unsaved edits, moving an item to the Trash.
namespace AlertQuestion {

// A modal warning with its buttons in order, the first one the default;
// Escape, or closing the alert, counts as the button at `escape`. Gives the
// index of the button chosen.
qsizetype ask(QWidget* parent, const QString& message, const QString& informativeText,
              const QList<std::pair<QString, QMessageBox::ButtonRole>>& buttons, qsizetype escape);

// "Save", "Cancel" and "Don't Save"; Escape cancels.
SaveAnswer askToSave(QWidget* parent, const SavePrompt& prompt);

} // namespace AlertQuestion

#pragma once

#include <QString>

class QWidget;

// The time log's way out to a file: where to save is asked of the user, what
// is written comes from TimeExport.
namespace TimeExportDialog {

// Asks where to save, with the suggested name, and writes there; a failed
// write is shown over the parent. Cancelling writes nothing.
void save(QWidget* parent, const QString& text, const QString& suggestedName);

} // namespace TimeExportDialog

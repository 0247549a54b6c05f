/*
 * Asks for one existing JSON file and returns its path, or nothing if the dialog is not accepted.
 */
#include "timescreens/tavrin_import_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace TavrinImportDialog {

std::optional<QString> chooseFile(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Choose Tavrin Time's data.json"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("JSON (*.json)"));
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty location would make the folder a path relative to the current directory, so the
    // dialog's default is kept.
    if (!dataHome.isEmpty())
        dialog.setDirectory(QDir(dataHome).filePath(QStringLiteral("Tavrin Time")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace TavrinImportDialog

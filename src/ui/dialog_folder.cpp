#include "ui/dialog_folder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace DialogFolder {

namespace {

// For this run of the app only.
QString lastFolder;

QString startFolder()
{
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
        return lastFolder;
    return QDir::homePath();
}

} // namespace

void prepare(QFileDialog& dialog)
{
    dialog.setDirectory(startFolder());
}

void remember(const QFileDialog& dialog)
{
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return;
    const QFileInfo first(chosen.constFirst());
    // A chosen folder is where the user was, for a dialog that picks folders.
    lastFolder = dialog.fileMode() == QFileDialog::Directory ? first.absoluteFilePath() : first.absolutePath();
}

} // namespace DialogFolder

#include "timescreens/time_export_dialog.h"

#include "time/time_export.h"
#include "ui/dialog_folder.h"

#include <QFileDialog>
#include <QMessageBox>

namespace TimeExportDialog {

void save(QWidget* parent, const QString& text, const QString& suggestedName)
{
    QFileDialog dialog(parent, QStringLiteral("Export CSV"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Comma-separated values (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    DialogFolder::prepare(dialog);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    DialogFolder::remember(dialog);
    if (auto written = TimeExport::write(dialog.selectedFiles().constFirst(), text); !written)
        QMessageBox::warning(parent, QStringLiteral("Export CSV"), written.error().message());
}

} // namespace TimeExportDialog

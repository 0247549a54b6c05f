#pragma once

#include <QString>

#include <optional>

class QWidget;

// Where the file TavrinImport reads is asked of the user.
namespace TavrinImportDialog {

// Asks for the file, starting in Tavrin Time's folder; nothing when cancelled.
std::optional<QString> chooseFile(QWidget* parent);

} // namespace TavrinImportDialog

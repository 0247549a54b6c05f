#pragma once

#include <QString>

// The desktop's file manager.
namespace FileManager {

// Asks the file manager over the session bus to show the item selected; with
// no file manager answering, opens the folder that holds it instead.
void showItem(const QString& path);

} // namespace FileManager

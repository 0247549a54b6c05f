#pragma once

#include "app/store_container.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QMessageBox;
class QWidget;

// What the user is told at the launch that set a damaged store aside: that
// nothing was deleted, and where the old store's files and the attachments
// its tasks had are kept. The new store never knew those attachments, so
// only this tells the user where to find them.
namespace StoreSetAsideNotice {

// The notice's text when this launch's store came from setting a damaged one
// aside, at `setAsideAt`; nothing at any other launch, and then the data
// folder is not even looked up (looking it up makes it).
std::optional<QString> text(StoreContainer::Origin origin, const std::optional<QDateTime>& setAsideAt);

// The notice over `parent`, shown without waiting; it goes once closed.
QMessageBox* show(QWidget* parent, const QString& text);

} // namespace StoreSetAsideNotice

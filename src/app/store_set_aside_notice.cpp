/*
 * Makes the set-aside notice in two steps: its text, which needs no window, and the message box
 * that shows it. The app settles the text while it is being built and opens the box later, over
 * its first window.
 */
#include "app/store_set_aside_notice.h"

#include "model/task_attachments.h"
#include "platform/data_folder.h"

#include <QDir>
#include <QMessageBox>

std::optional<QString> StoreSetAsideNotice::text(StoreContainer::Origin origin,
                                                 const std::optional<QDateTime>& setAsideAt)
{
    if (origin != StoreContainer::Origin::replacedDamaged || !setAsideAt)
        return std::nullopt;
    const QString stored = QString::fromLatin1(StoreContainer::storeFileName);
    // One call of arg fills all three places in a single pass, so a "%1" that happens to stand in
    // a folder's name is not itself replaced.
    return QStringLiteral("The bench on this computer could not be opened, so Tavrin started a new one. The old bench "
                          "was set aside, not deleted: it is “%1” in %2, beside the new one. Files attached to "
                          "its tasks stay in %3.")
        .arg(StoreContainer::setAsideName(stored, *setAsideAt), QDir::toNativeSeparators(dataFolder()),
             QDir::toNativeSeparators(TaskAttachments::root()));
}

QMessageBox* StoreSetAsideNotice::show(QWidget* parent, const QString& text)
{
    auto* box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Information);
    box->setText(QStringLiteral("Your old bench was set aside"));
    box->setInformativeText(text);
    box->setStandardButtons(QMessageBox::Ok);
    box->setObjectName(QStringLiteral("storeSetAsideNotice"));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The box deletes itself once closed, so the returned pointer must not be kept beyond that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

#include "project/deploy_strip.h"

#include "project/deploy_strip_row.h"
#include "forge/deploy_watch.h"
#include "ui/hairline.h"

#include <QVBoxLayout>

DeployStrip::DeployStrip(DeployWatch& watch, QWidget* parent) : QWidget(parent), m_watch(watch)
{
    setObjectName(QStringLiteral("deployStrip"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Hairline(Qt::Horizontal, this));
    connect(&m_watch, &DeployWatch::watchesChanged, this, &DeployStrip::follow);
    follow();
}

void DeployStrip::setAddressOpener(AddressOpener opener)
{
    m_opener = std::move(opener);
    // Rows carry the opener they were made with.
    for (DeployStripRow* row : rows()) {
        row->hide();
        row->deleteLater();
    }
    follow();
}

QList<DeployStripRow*> DeployStrip::rows() const
{
    QList<DeployStripRow*> shown = findChildren<DeployStripRow*>(QString(), Qt::FindDirectChildrenOnly);
    shown.removeIf([](const DeployStripRow* row) { return row->isHidden(); });
    return shown;
}

void DeployStrip::follow()
{
    const QList<DeployWatch::Watch> watches = m_watch.watches();
    setVisible(!watches.isEmpty());
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Lines are keyed by the watch's id, so a fresh read keeps a line (and its
    // open popover) in place.
    QHash<QUuid, DeployStripRow*> existing;
    for (DeployStripRow* row : rows())
        existing.insert(row->watchID(), row);
    int position = 1;
    for (const DeployWatch::Watch& watch : watches) {
        DeployStripRow* row = existing.take(watch.id);
        if (row) {
            row->showWatch(watch);
        } else {
            row = new DeployStripRow(
                watch, [this, id = watch.id] { m_watch.remove(id); }, m_opener, this);
        }
        layout->insertWidget(position++, row);
    }
    // A line may be going from inside its own close button's click: it is
    // hidden and taken out now, and deleted once that click is over.
    for (DeployStripRow* gone : existing) {
        layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
}

#include "moc_deploy_strip.cpp"

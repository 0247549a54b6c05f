#pragma once

#include "forge/deploy_watch.h"
#include "screenkit/address_opener.h"
#include "ui/kit_widget.h"

#include <QPointer>

#include <functional>

class QuietButton;

// One watched commit at the foot of the window: its dot, ref, title, branch and
// short commit id, progress text, and the buttons to open the deployed site,
// show every check and deployment in a popover, and stop watching (or
// dismiss, once it settled).
class DeployStripRow : public KitWidget {
    Q_OBJECT
public:
    DeployStripRow(const DeployWatch::Watch& watch, std::function<void()> dismiss, const AddressOpener& opener,
                   QWidget* parent = nullptr);

    // The dot's state: nothing ran shows as skipped, a watch that gave up as
    // waiting; otherwise the rollup of the read's checks and deployments,
    // waiting without a read or when neither says anything.
    static CIState dotState(const DeployWatch::Watch& watch);
    // The site of the first passed deployment that has one.
    static std::optional<QUrl> siteURL(const DeployWatch::Watch& watch);

    // Shows the new read of the same watch, keeping an open popover open.
    void showWatch(const DeployWatch::Watch& watch);
    QUuid watchID() const { return m_watch.id; }
    QWidget* details() const { return m_popover; }
    void toggleDetails();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void openAddress(const QUrl& url);

    DeployWatch::Watch m_watch;
    std::function<void()> m_dismiss;
    AddressOpener m_opener;
    QPointer<QWidget> m_popover;
};

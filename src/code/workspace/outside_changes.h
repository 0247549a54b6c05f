#pragma once

#include "code/workspace/outside_change.h"
#include "git/tree_scan.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class CheckoutAgents;
class CheckoutFiles;
class CheckoutScan;
class OpenFile;
class OpenTabs;
class RepositoryCheckouts;
class TabIssues;

// Changes other programs make to the files of open tabs: a clean tab takes
// the new text, a dirty one holds an outside change that the user reloads,
// merges, dismisses or lets wait for quiet, and the poll that looks for
// them.
class OutsideChanges : public QObject {
    Q_OBJECT

public:
    struct Parts {
        const RepositoryCheckouts& checkouts;
        const CheckoutFiles& files;
        const CheckoutScan& scan;
        OpenTabs& tabs;
        TabIssues& issues;
        // Whether an agent works on the checkout, for whom a change is said
        // to be made by.
        const CheckoutAgents& agents;
        // A waiting change merges once its file was quiet this long.
        std::chrono::milliseconds quiet;
        // The time the quiet time is counted from.
        std::function<QDateTime()> now;
    };
    // Every part outlives the changes.
    explicit OutsideChanges(Parts parts, QObject* parent = nullptr);

    // Who a change noticed now is taken to be made by: the agent while one
    // works on the checkout.
    static OutsideChange::Source sourceNow(const RepositoryCheckouts& checkouts, const CheckoutAgents& agents);

    // Brings the tab up to date with its entry in a new scan: a clean tab
    // takes the disk text, a dirty one gets an outside change.
    void refreshDocument(OpenFile* tab, const CodeFile& entry);
    // Throws the tab's edits away and shows the file.
    void reloadFromDisk(OpenFile* tab = nullptr);
    // Merges the tab's edits with the file's new text, three ways.
    void mergeOutsideChange(OpenFile* tab = nullptr);
    void dismissOutsideChange();
    // The user chose to wait for the file to be quiet before the merge: the
    // selected tab's outside change, while it has one, waits.
    void waitForOutsideChange();

    // Whether some window of the app shows part of itself; the poll rescans
    // only then. Set by the window that owns the workspace.
    std::function<bool()> isOnScreen;
    void startPolling();
    void stopPolling();
    // Ten times the last scan's duration, within 1 and 10 seconds.
    std::chrono::milliseconds pollPace() const;
    // One pass of the poll: waiting outside changes that have been quiet long
    // enough merge; with a window on screen, a refresh.
    void pollPass();

Q_SIGNALS:
    // The poll asks for what a change on disk may have touched to be read.
    void refreshDue();

private:
    Parts m_parts;
    QTimer m_poll;
};

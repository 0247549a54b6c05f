#pragma once

#include "stack/package_filter.h"
#include "stackview/account_environment.h"

#include <QObject>
#include <QSet>
#include <QUuid>

#include <optional>

class AppWide;
class Defaults;
class ModelContext;
class TavrinPackage;

// What the stack section holds of its own while it shows: the package filter,
// removal mode, which overlay is asked for, the folded groups (kept in the
// settings for every window) and the status refresh, which scans the
// repositories the profile names and asks for the stack to be read again.
// Nothing here edits the caches. Use on the interface thread.
class DashboardState : public QObject {
    Q_OBJECT
public:
    // The overlay that shows; the scan dialog outranks the package detail,
    // which outranks the add sheet.
    enum class Overlay { none, scan, package, adding };

    DashboardState(AccountEnvironment environment, ModelContext& caches, AppWide& wide, Defaults& defaults,
                   QObject* parent = nullptr);

    PackageFilter filter() const { return m_filter; }
    // all, outdated, ready, all.
    void cycleFilter();
    // A package just added is seldom behind yet: the filter opens to all, so
    // it shows.
    void showAdded();
    bool editing() const { return m_editing; }
    void toggleEditing();
    bool adding() const { return m_adding; }
    void setAdding(bool adding);
    bool configuring() const { return m_configuring; }
    void setConfiguring(bool configuring);
    std::optional<QUuid> openedID() const { return m_openedID; }
    void setOpenedID(std::optional<QUuid> id);
    Overlay overlay() const;
    bool scanning() const { return m_scanning; }

    QSet<QString> collapsed() const;
    // Folds or unfolds a group; true when it has just been folded.
    bool toggleFold(const QString& id);

    // The live packages, in the caches' order.
    QList<TavrinPackage*> livePackages() const;
    static QList<TavrinPackage*> livePackages(ModelContext& caches);
    // "3 behind of 12 watched", or "12 watched" with none behind.
    static QString countLine(const QList<TavrinPackage*>& live);

    // Reads the profile, scans the repositories it names and writes the
    // versions found; any failure becomes the stack's note and nothing more is
    // written. No repositories named: the scan dialog opens instead.
    void refreshStatus();

    const AccountEnvironment& environment() const { return m_environment; }

Q_SIGNALS:
    void changed();

private:
    class StatusRefresh;

    void endRefresh(std::optional<QString> note);

    AccountEnvironment m_environment;
    ModelContext& m_caches;
    AppWide& m_wide;
    Defaults& m_defaults;
    PackageFilter m_filter = PackageFilter::outdated;
    bool m_editing = false;
    bool m_adding = false;
    bool m_configuring = false;
    std::optional<QUuid> m_openedID;
    bool m_scanning = false;
};

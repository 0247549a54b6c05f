#pragma once

#include "model/provider.h"
#include "stack/scan_result.h"
#include "stack/tavrin_profile.h"
#include "account/tavrin_client.h"
#include "stackview/account_environment.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>

class AppWide;
class ModelContext;
class Project;
class TavrinPackage;
class TavrinProjectRef;

// The scan dialog's state: which of the bench's repositories the account
// scans (kept in the profile, every change saved after the one before), the
// scan and what it found, and tracking or untracking what it found. It writes
// the account only, and asks for the stack to be read again after a change.
// Use on the interface thread.
class ScanState : public QObject {
    Q_OBJECT
public:
    // A bench project with a live repository.
    struct Connected {
        Project* project = nullptr;
        QString key;
        QString slug;
        Provider provider = Provider::github;
    };
    // A finding the account does not track yet.
    struct Finding {
        QString key;
        QString name;
        QString registry;
        QStringList repos;
        // The runtime or the package it came from.
        std::optional<ScanResult::Stack> stack;
        std::optional<ScanResult::Package> package;
    };
    struct RegistryGroup {
        QString registry;
        QList<Finding> findings;
    };

    ScanState(AccountEnvironment environment, ModelContext& context, AppWide& wide, QObject* parent = nullptr);
    ~ScanState() override;

    // The saved list to store after a change: the saved keys read as keys,
    // less the removed ones, and the added ones it lacks at the end.
    static QStringList mergedScanRepos(const QStringList& added, const QSet<QString>& removed,
                                       const QStringList& saved);
    // The bench keys, in bench order, that are selected.
    static QStringList selectedScanRepos(const QSet<QString>& selection, const QStringList& benchKeys);

    QList<Connected> connected() const;
    QStringList connectedKeys() const;
    QList<TavrinProjectRef*> accountOnly() const;
    QList<TavrinPackage*> trackedPackages() const;
    QSet<QString> trackedKeys() const;
    QList<Finding> untrackedRuntimes() const;
    QList<RegistryGroup> untrackedGroups() const;
    qsizetype untrackedCount() const;

    const std::optional<TavrinProfile>& profile() const { return m_profile; }
    const QSet<QString>& selected() const { return m_selected; }
    bool loading() const { return m_loading; }
    bool scanning() const { return m_scanning; }
    const std::optional<ScanResult>& result() const { return m_result; }
    const QSet<QString>& adding() const { return m_adding; }
    const QSet<QUuid>& removing() const { return m_removing; }
    const std::optional<QString>& problem() const { return m_problem; }
    const std::optional<QString>& addProblem() const { return m_addProblem; }

    void load();
    void toggle(const QString& key);
    void toggleAll();
    void putOnBench(const TavrinProjectRef& ref);
    void scan();
    void track(const Finding& finding);
    void trackAll();
    void untrack(const QUuid& packageID);
    void clearAll();

Q_SIGNALS:
    void changed();

private:
    struct SaveChain;
    void saveSelection(const QStringList& added, const QSet<QString>& removed);
    static void runSaves(QPointer<ScanState> self, std::shared_ptr<SaveChain> chain, TavrinClient client,
                         const QObject* context);
    static void trackFrom(QPointer<ScanState> self, QList<Finding> findings, qsizetype index);
    static void untrackFrom(QPointer<ScanState> self, QList<QUuid> ids, qsizetype index);
    std::optional<TavrinClient> client() const;
    // Starts tracking `finding` and calls `next` once it has ended, whatever
    // came of it; false, and `next` never called, when nothing was sent.
    bool trackThen(const Finding& finding, std::function<void()> next);
    bool untrackThen(const QUuid& packageID, std::function<void()> next);
    void raiseToken();
    void setProblem(std::optional<QString> problem);

    AccountEnvironment m_environment;
    ModelContext& m_context;
    AppWide& m_wide;
    std::shared_ptr<SaveChain> m_saves;
    std::optional<TavrinProfile> m_profile;
    QSet<QString> m_selected;
    bool m_loading = true;
    bool m_scanning = false;
    std::optional<ScanResult> m_result;
    QSet<QString> m_adding;
    QSet<QString> m_justTracked;
    QSet<QUuid> m_removing;
    std::optional<QString> m_problem;
    std::optional<QString> m_addProblem;
};

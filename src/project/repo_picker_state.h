#pragma once

#include "account/project_placement.h"
#include "forge/forge.h"
#include "model/bench_by_repo.h"
#include "model/provider.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class AppState;
class ModelContext;
class Project;

// What the connect modal holds while the user picks the repository that
// backs a project: the forge tab in front, the list read through that forge,
// the pick and the last placement problem. It ties or unties the repository
// and closes the modal through the window state.
class RepoPickerState : public QObject {
    Q_OBJECT
public:
    struct Loading {};
    struct Failed {
        QString message;
    };
    struct Loaded {
        QList<RepositorySummary> repositories;
    };
    using Phase = std::variant<Loaded, Failed, Loading>;

    // Where the repositories come from.
    struct Sources {
        // Whether the provider's sign-in is connected.
        std::function<bool(Provider)> signedIn;
        // The provider's forge; kept alive until its answer arrives.
        std::function<std::shared_ptr<const Forge>(Provider)> forge;
    };

    RepoPickerState(AppState& appState, ModelContext& context, QUuid projectID, Sources sources,
                    QObject* parent = nullptr);

    // The project, none once it is gone.
    Project* project() const;
    const Phase& phase() const { return m_phase; }
    Provider provider() const { return m_provider; }
    const std::optional<RepositorySummary>& selected() const { return m_selected; }
    const std::optional<QString>& placementProblem() const { return m_placementProblem; }

    // Reads the repositories of the tab in front. An answer that a newer
    // read overtook is dropped.
    void load();
    // The first read, unless choosing a tab has started one already.
    void begin();
    // Another tab: clears the pick and reads its list; the tab in front
    // does nothing.
    void choose(Provider provider);
    void select(const RepositorySummary& repository);
    // Ties the picked repository to the project, places it in the account and
    // closes, or shows why not.
    void connectSelected();
    // Unties the project's repository, takes it out of the account and
    // closes, or shows that the account still has it.
    void disconnectRepository();
    // A placement or removal is waiting for the account.
    bool isPlacing() const { return m_waiting.has_value(); }
    void close();

    QString footerNote() const;
    // A pick other than the project's own repository: connecting that again
    // would only drop its cached requests and what the last read found.
    bool canConnect() const { return m_selected && !isCurrent(*m_selected) && !isPlacing(); }
    // The project has a live repository.
    bool hasRemote() const;
    // The row's repository is the project's own.
    bool isCurrent(const RepositorySummary& repository) const;
    // Every other project by its repository's key.
    BenchByRepo others() const;
    // The name of the other project that has the row's repository.
    std::optional<QString> takenBy(const RepositorySummary& repository, const BenchByRepo& others) const;

Q_SIGNALS:
    void changed();

private:
    void startPlacing(const QString& waiting);
    // Closes after a success, else shows the failure after `lead`; a refusal
    // shows without it.
    void finishPlacing(const std::expected<void, ProjectPlacement::Failure>& result, const QString& lead);
    // provider ":" owner "/" name, for the tab in front.
    QString keyOf(const RepositorySummary& repository) const;

    AppState& m_appState;
    ModelContext& m_context;
    QUuid m_projectID;
    Sources m_sources;
    Phase m_phase = Loading{};
    std::optional<RepositorySummary> m_selected;
    std::optional<QString> m_placementProblem;
    // What the footer says while the account is asked.
    std::optional<QString> m_waiting;
    Provider m_provider = Provider::github;
    int m_generation = 0;
};

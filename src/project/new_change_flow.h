#pragma once

#include "forge/forge.h"
#include "model/provider.h"
#include "project/new_change_state.h"

#include <QObject>
#include <QStringList>
#include <QUuid>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class RemoteSource;
#include <optional>

class AppState;
class ModelContext;

// What the open-a-change modal does through the forge and git: reading the
// repository's branches into its state, and starting an open, which carries
// on by itself when the modal goes (see NewChangeOpening).
class NewChangeFlow : public QObject {
    Q_OBJECT
public:
    using Delays = std::array<std::chrono::milliseconds, 6>;
    struct Services {
        // The provider's forge; kept alive until its answer arrives.
        std::function<std::shared_ptr<const Forge>(Provider)> forge;
        // The tokens a push of the repository may send, in order, handed to
        // `done` on the context's thread once the keychain has answered.
        std::function<void(const RemoteSource*, const QObject* context, std::function<void(QStringList)> done)>
            pushTokens;
        // The waits before each attempt to find an opened change among the
        // project's requests, about 19 seconds in all: the forge lists a new
        // change a moment after it opens it.
        Delays readInDelays{std::chrono::seconds(0), std::chrono::seconds(1), std::chrono::seconds(2),
                            std::chrono::seconds(3), std::chrono::seconds(5), std::chrono::seconds(8)};
    };
    using PushDone = std::function<void(std::optional<QString> problem)>;

    NewChangeFlow(AppState& appState, ModelContext& context, QUuid projectID, std::shared_ptr<NewChangeState> state,
                  Services services, QObject* parent = nullptr);

    // Lists the branches; a local branch the remote lacks goes first with
    // its last commit's headline, read from the checkout off this thread.
    void load();
    // Pushes the head when it is the local branch, opens the change and
    // reads it in; nothing without a head or while an open runs.
    void open();

    // Pushes `branch` from the checkout at `folder` to origin off this
    // thread; `done` gets nothing when origin has it, else the message to
    // show, and only while `owner` lives.
    static void pushBranch(const QString& branch, const QString& folder, const QStringList& tokens, QObject* owner,
                           PushDone done);
    // Closes the modal: both window fields that show it are cleared.
    static void dismiss(AppState& appState);

private:
    AppState& m_appState;
    ModelContext& m_context;
    QUuid m_projectID;
    std::shared_ptr<NewChangeState> m_state;
    Services m_services;
};

#pragma once

#include "platform/store/model_context.h"

#include <QDateTime>
#include <QUuid>

#include <memory>
#include <optional>

class Defaults;

// Opening the one model context of the process: the bench's models in
// "default.store" in the data folder, the stack caches in memory.
namespace StoreContainer {

inline constexpr auto storeFileName = "default.store";

// Where this launch's bench came from. Only a store that was on disk before
// this launch knows what the data folder holds for it.
enum class Origin {
    // The store file as the last launch left it, or a first launch's new one.
    kept,
    // A new file in place of a damaged one set aside in this launch.
    replacedDamaged,
    // A store in memory, kept nowhere.
    inMemory,
};

struct Opened {
    std::unique_ptr<ModelContext> context;
    Origin origin;
};

// Never fails to give a context. Under the test host everything is in memory.
// A damaged store file is set aside and a fresh one made; a store that cannot
// be used for any other reason (busy, locked, unreadable, from a newer version)
// is left alone and the bench runs in memory for this launch, which
// StoreHealth reports.
Opened makeContainer();

// The same, over a given data folder and settings (what makeContainer uses
// outside the test host).
Opened openIn(const QString& dataFolder, Defaults& defaults);

// The account the bench on this computer was synced as, by the settings'
// marks; none for a bench that never synced.
std::optional<QUuid> syncedAccount(const Defaults& defaults);

// Moves "default.store" and its companion files aside under one dated ".bak"
// name and resets the settings that describe the old store's history, but
// for the account a synced bench belongs to.
void setStoreAside(const QString& dataFolder, Defaults& defaults, const QDateTime& now);

// The name a set-aside gives a store file: "default.store.2026-12-15T05-32-40Z.bak".
QString setAsideName(const QString& fileName, const QDateTime& now);

} // namespace StoreContainer

#pragma once

#include "platform/store/model_context.h"

#include <QDateTime>

#include <memory>

class Defaults;

// Opening the one model context of the process: the bench's models in
// "default.store" in the data folder, the stack caches in memory.
namespace StoreContainer {

inline constexpr auto storeFileName = "default.store";

// Never fails to give a context. Under the test host everything is in memory.
// A damaged store file is set aside and a fresh one made; a store that cannot
// be used for any other reason (busy, locked, unreadable, from a newer version)
// is left alone and the bench runs in memory for this launch, which
// StoreHealth reports.
std::unique_ptr<ModelContext> makeContainer();

// The same, over a given data folder and settings (what makeContainer uses
// outside the test host).
std::unique_ptr<ModelContext> openIn(const QString& dataFolder, Defaults& defaults);

// Moves "default.store" and its companion files aside under one dated ".bak"
// name and resets the settings that describe the old store's history.
void setStoreAside(const QString& dataFolder, Defaults& defaults, const QDateTime& now);

// The name a set-aside gives a store file: "default.store.2026-12-15T05-32-40Z.bak".
QString setAsideName(const QString& fileName, const QDateTime& now);

} // namespace StoreContainer

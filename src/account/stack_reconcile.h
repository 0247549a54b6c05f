#pragma once

#include "account/account_rows.h"
#include "platform/store/model_context.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <expected>
#include <memory>

class TavrinAnalysis;
class TavrinBriefing;
class TavrinLockfile;
class TavrinPackage;
class TavrinProjectRef;
class TavrinService;

// Makes one kind of stack cache equal to the rows its table gave: an object
// whose row is still there is updated in place, a row without an object gets
// a new one, and every other cached object of the kind is deleted, a second
// object under a key already seen included. Nothing is saved here. Only whole
// reads may come here: the rows are taken as the table's every row.
namespace StackReconcile {

// The cached kinds, each with its key, its update from a row and a new object
// made from a row, both stamped with the read's time.
QUuid keyOf(const TavrinPackage& object);
QUuid keyOf(const TavrinProjectRef& object);
QUuid keyOf(const TavrinService& object);
QUuid keyOf(const TavrinAnalysis& object);
QUuid keyOf(const TavrinBriefing& object);
QString keyOf(const TavrinLockfile& object);
template <typename Row> auto rowKey(const Row& row) { return row.id; }
inline QString rowKey(const AccountRows::Lockfile& row) { return row.key(); }

void update(TavrinPackage& object, const AccountRows::Package& row, const QDateTime& fetchedAt);
void update(TavrinProjectRef& object, const AccountRows::Project& row, const QDateTime& fetchedAt);
void update(TavrinService& object, const AccountRows::Service& row, const QDateTime& fetchedAt);
void update(TavrinAnalysis& object, const AccountRows::Analysis& row, const QDateTime& fetchedAt);
void update(TavrinBriefing& object, const AccountRows::Briefing& row, const QDateTime& fetchedAt);
void update(TavrinLockfile& object, const AccountRows::Lockfile& row, const QDateTime& fetchedAt);

std::shared_ptr<TavrinPackage> made(const AccountRows::Package& row, const QDateTime& fetchedAt);
std::shared_ptr<TavrinProjectRef> made(const AccountRows::Project& row, const QDateTime& fetchedAt);
std::shared_ptr<TavrinService> made(const AccountRows::Service& row, const QDateTime& fetchedAt);
std::shared_ptr<TavrinAnalysis> made(const AccountRows::Analysis& row, const QDateTime& fetchedAt);
std::shared_ptr<TavrinBriefing> made(const AccountRows::Briefing& row, const QDateTime& fetchedAt);
std::shared_ptr<TavrinLockfile> made(const AccountRows::Lockfile& row, const QDateTime& fetchedAt);

// Fails, before changing anything, only when the cached objects cannot be
// fetched.
template <typename Object, typename Row>
std::expected<void, StoreError> reconcile(const QList<Row>& rows, ModelContext& caches, const QDateTime& fetchedAt)
{
    const auto cached = caches.fetch<Object>();
    if (!cached)
        return std::unexpected(cached.error());
    using Key = decltype(keyOf(std::declval<const Object&>()));
    QHash<Key, Object*> byKey;
    QList<Object*> duplicates;
    for (Object* object : *cached) {
        if (byKey.contains(keyOf(*object)))
            duplicates.append(object);
        else
            byKey.insert(keyOf(*object), object);
    }
    QSet<Key> seen;
    for (const Row& row : rows) {
        const Key key = rowKey(row);
        seen.insert(key);
        if (Object* existing = byKey.value(key))
            update(*existing, row, fetchedAt);
        else
            caches.insert(made(row, fetchedAt));
    }
    for (Object* duplicate : duplicates)
        caches.remove(duplicate);
    for (auto entry = byKey.cbegin(); entry != byKey.cend(); ++entry)
        if (!seen.contains(entry.key()))
            caches.remove(entry.value());
    return {};
}

} // namespace StackReconcile

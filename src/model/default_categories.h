#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

class Category;
class ModelContext;

// The default categories as every computer makes them, and the copies of them
// that earlier versions made.
namespace SeedData {

// The id the default category named `name` takes in `account`: the same on
// every computer of that account, so that their defaults are one set of rows
// there, and unlike that of any other account, whose rows the backend keeps
// apart by id.
QUuid defaultCategoryID(const QUuid& account, const QString& name);

// The ids the version before gave the defaults in every account alike, with
// the name each was made for: an account keeps the ones it holds, but a
// bench that has not synced yet must not send them into another account.
const QHash<QUuid, QString>& sharedDefaultIDs();

// The time a default category carries until it is changed: earlier than any
// edit, so that a computer's fresh defaults never win over one made elsewhere.
QDateTime defaultCategoryTime();

// Whether `category` is a default as seeded: a default's name and hue, and
// never changed since.
bool isUntouchedDefault(const Category& category);

// The copies of a default category (its name and hue) that can go: with no
// live project of their own, while another copy stays. Copies that hold
// projects all stay; among copies that hold none, the one with the id the
// default takes in `account` stays, else the one with the least id, so every
// computer keeps the same.
QList<Category*> redundantDefaultCopies(const ModelContext& context, const QUuid& account);

} // namespace SeedData

#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

class Category;
class ModelContext;

// The default categories as every computer makes them, and the copies of them
// that earlier versions made with ids of their own on every computer.
namespace SeedData {

// The id of the default category named `name`: the same on every computer,
// so that the defaults of two stores are one set of rows in the account.
QUuid defaultCategoryID(const QString& name);

// The time a default category carries until it is changed: earlier than any
// edit, so that a computer's fresh defaults never win over one made elsewhere.
QDateTime defaultCategoryTime();

// The copies of a default category (its name and hue) that can go: with no
// live project of their own, while another copy stays. Copies that hold
// projects all stay; among copies that hold none, the one with the default's
// own id stays, else the one with the least id, so every computer keeps the same.
QList<Category*> redundantDefaultCopies(const ModelContext& context);

} // namespace SeedData

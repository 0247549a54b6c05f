#pragma once

#include <QJsonObject>
#include <QStringView>

class Defaults;

// A setting stored as a JSON object of texts. A missing value, or one that is
// not an object whose values are all texts, reads as empty, so the next write
// starts afresh.
namespace TextDictionary {

QJsonObject read(const Defaults& defaults, QStringView key);
// Replaces the whole stored object.
void write(Defaults& defaults, QStringView key, const QJsonObject& dictionary);

} // namespace TextDictionary

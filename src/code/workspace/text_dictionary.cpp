/*
 * Stores and reads a flat JSON object of texts under one settings key, checking its values on
 * reading only.
 */
#include "code/workspace/text_dictionary.h"

#include "platform/defaults.h"

#include <QJsonDocument>

#include <algorithm>

namespace TextDictionary {

QJsonObject read(const Defaults& defaults, QStringView key)
{
    const QJsonObject stored = defaults.objectValue(key).value_or(QJsonObject());
    // One other value empties the whole result: {"a":"x","b":1} reads as {}.
    const bool allTexts = std::ranges::all_of(stored, [](const QJsonValueConstRef value) { return value.isString(); });
    return allTexts ? stored : QJsonObject();
}

void write(Defaults& defaults, QStringView key, const QJsonObject& dictionary)
{
    defaults.setData(key, QJsonDocument(dictionary).toJson(QJsonDocument::Compact));
}

} // namespace TextDictionary

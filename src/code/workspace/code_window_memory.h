#pragma once

#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

// The values one window remembers of its own, apart from the app-wide
// settings, so that each restored window comes back as it was. The window
// that owns a workspace wires these to its record; a workspace without them
// keeps only the app-wide values.
struct CodeWindowMemory {
    std::function<std::optional<QJsonValue>(const QString& key)> value;
    std::function<void(const QString& key, const QJsonValue& value)> store;
};

#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// The canonical 36-character text of `uuid` in upper case, without braces,
// as in 6F9619FF-8B86-D011-B42D-00C04FC964FF.
QString uuidText(const QUuid& uuid);

// Reads the canonical 36-character form (8-4-4-4-12 hexadecimal digits joined by
// hyphens) in either letter case. Braces, other lengths or stray characters give
// nothing.
std::optional<QUuid> parseUuid(QStringView text);

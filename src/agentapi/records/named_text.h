#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The one text member that names what a request is about ("project", "task",
// "entry"). None when the body is no JSON object or the member is absent, null
// or not a text.
std::optional<QString> namedText(const QByteArray& body, const QString& key);

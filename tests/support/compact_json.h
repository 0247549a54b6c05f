#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

// An object as a stand-in's body: one line, as the services send it.
inline QByteArray compactJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

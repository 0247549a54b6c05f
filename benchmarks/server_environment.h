#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>

// This process's environment, as the whole environment of a language server
// a benchmark starts.
inline QMap<QString, QString> serverEnvironment()
{
    QMap<QString, QString> variables;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys())
        variables.insert(name, system.value(name));
    return variables;
}

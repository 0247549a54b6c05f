#include "lsp/tool_environment.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcessEnvironment>

Tools::Environment toolEnvironment(const QString& executable)
{
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    Tools::Environment environment;
    for (const QString& name : inherited.keys())
        environment.insert(name, inherited.value(name));

    QStringList folders{QFileInfo(executable).absolutePath()};
    if (const std::optional<QString> node = Tools::locate(QStringLiteral("node"), QDateTime::currentDateTimeUtc()))
        folders.append(QFileInfo(*node).absolutePath());
    folders.append(Tools::usualFolders());
    if (inherited.contains(QStringLiteral("PATH")))
        folders.append(inherited.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts));
    folders.removeDuplicates();

    environment.insert(QStringLiteral("PATH"), folders.join(u':'));
    return environment;
}

#include "terminal/login_shell.h"

#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

QString LoginShell::chosen(const QString& entryShell)
{
    for (const QString& candidate : {entryShell, QStringLiteral("/bin/bash"), QStringLiteral("/bin/sh")}) {
        const QFileInfo file(candidate);
        if (!candidate.isEmpty() && file.isFile() && file.isExecutable())
            return candidate;
    }
    return QStringLiteral("/bin/sh");
}

QString LoginShell::path()
{
    const passwd* entry = ::getpwuid(::getuid());
    return chosen(entry && entry->pw_shell ? QString::fromLocal8Bit(entry->pw_shell) : QString());
}

#pragma once

#include <QString>

// The host name of GitHub's website, compared with the hosts of remotes and
// with what a credential helper is asked for.
inline QString githubWebHost()
{
    return QStringLiteral("github.com");
}

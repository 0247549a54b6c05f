#pragma once

#include <QtGlobal>

#include <cstdio>
#include <unistd.h>
#include <vector>

// Benchmarks that sign in keep the session's refresh token in the keychain,
// so they run inside a Secret Service session of their own: outside one, this
// starts the same program again under tests/support/with-secret-service and
// never returns; inside one, it returns at once. A failed start ends the
// program with status 1.
inline void enterSecretServiceSession(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("TAVRIN_SECRET_SERVICE_SESSION"))
        return;
    std::vector<char*> arguments{const_cast<char*>(WITH_SECRET_SERVICE)};
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execv(WITH_SECRET_SERVICE, arguments.data());
    std::perror("with-secret-service");
    std::exit(1);
}

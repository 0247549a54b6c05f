#pragma once

#include "support/loopback_http_server.h"

#include <QTemporaryDir>

#include <optional>

// A self-signed certificate for 127.0.0.1, made by the openssl command line
// in `folder`; none when there is no openssl.
std::optional<LoopbackHttpServer::Tls> testCertificate(const QTemporaryDir& folder);

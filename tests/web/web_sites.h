#pragma once

#include "support/loopback_http_server.h"

#include <QUrl>

// The sites the web tests' pages come from, served on loopback for the whole
// test executable: plain http at 127.0.0.1, and https for every other host
// name, which the engine is told to resolve to the loopback server and whose
// test certificate it takes. That way github.com is a signed-in site whose
// pages are the test's own. Both serve what the test in progress hands to
// `serve`.
namespace WebSites {

// An argument for the application that start() fills in to point the
// engine at the servers. The engine takes its switches from the arguments
// only while QTWEBENGINE_CHROMIUM_FLAGS is unset.
char* engineSwitch();
// Starts the servers; call it before the first page is made.
void start();

void serve(LoopbackHttpServer::Handler handler);
LoopbackHttpServer& plain();
LoopbackHttpServer& secure();

// An address on the plain server.
QUrl local(const QString& path);
// A page of a few lines of HTML.
LoopbackHttpServer::Answer html(const QByteArray& body, const QByteArray& title = "Page");

} // namespace WebSites

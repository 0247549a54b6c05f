/*
 * Runs a plain and a secure loopback server that share one handler, so a call to serve changes
 * what both answer. start has to come before plain, secure or local, which dereference servers
 * that are null until then. It also writes the secure server's port into the buffer engineSwitch
 * returns.
 */
#include "web_sites.h"

#include "support/test_certificate.h"

#include <QTemporaryDir>

namespace {

LoopbackHttpServer::Handler g_handler;

std::optional<LoopbackHttpServer::Answer> dispatch(const LoopbackHttpServer::Request& request)
{
    // Requests that arrive before a handler is set get a 404.
    if (!g_handler)
        return LoopbackHttpServer::Answer{.status = 404};
    return g_handler(request);
}

std::unique_ptr<LoopbackHttpServer> g_plain;
std::unique_ptr<LoopbackHttpServer> g_secure;
// Room for the switch, filled in where the application keeps pointing.
char g_switch[200] = "--host-resolver-rules=";

} // namespace

namespace WebSites {

void start()
{
    QTemporaryDir folder;
    g_plain = std::make_unique<LoopbackHttpServer>(dispatch);
    g_secure = std::make_unique<LoopbackHttpServer>(dispatch, testCertificate(folder));
    const QByteArray rules = "--host-resolver-rules=MAP * 127.0.0.1:" +
                             QByteArray::number(g_secure->baseAddress().port()) + ",EXCLUDE 127.0.0.1";
    qstrncpy(g_switch, rules.constData(), sizeof g_switch);
}

char* engineSwitch()
{
    return g_switch;
}

void serve(LoopbackHttpServer::Handler handler)
{
    g_handler = std::move(handler);
}

LoopbackHttpServer& plain()
{
    return *g_plain;
}

LoopbackHttpServer& secure()
{
    return *g_secure;
}

QUrl local(const QString& path)
{
    return g_plain->baseAddress().resolved(QUrl(path));
}

LoopbackHttpServer::Answer html(const QByteArray& body, const QByteArray& title)
{
    return {.status = 200,
            // Signed-in pages share one store that outlives a test: no test
            // may be served another's page from its cache.
            .headers = {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}},
            .body = "<!doctype html><html><head><title>" + title + "</title></head><body>" + body +
                    "</body></html>"};
}

} // namespace WebSites

#include "agentapi/mcp/mcp_bridge.h"

#include "../stand_in_app.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

// The MCP bridge on standard input and output, as "--mcp" runs it, beside a
// stand-in for the running app that answers every route with what it was
// asked, so a real MCP client can be pointed at it. The data folder comes from
// the environment ($XDG_DATA_HOME), which the caller points at a temporary one.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    StandInApp app([](const HTTPRequest& request) {
        if (request.path == QLatin1String("/v1/projects") && request.method == QLatin1String("GET"))
            return HTTPResponse::json(QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("P1")},
                                                             {QStringLiteral("name"), QStringLiteral("Bench")}}});
        return HTTPResponse::json(QJsonObject{{QStringLiteral("method"), request.method},
                                              {QStringLiteral("path"), request.path},
                                              {QStringLiteral("body"), QString::fromUtf8(request.body)}});
    });
    MCPBridge::runOnStandardStreams();
    return 0;
}

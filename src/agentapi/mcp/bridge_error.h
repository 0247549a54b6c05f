#pragma once

#include <QString>

// A JSON-RPC error the MCP bridge answers with: a code and a message shown to
// the agent as it stands.
struct BridgeError {
    int code = 0;
    QString message;

    static constexpr int parseError = -32700;
    static constexpr int invalidRequest = -32600;
    static constexpr int unknownMethod = -32601;
    static constexpr int invalidParams = -32602;
    static constexpr int internalError = -32603;
    static constexpr int appUnreachable = -32001;
};

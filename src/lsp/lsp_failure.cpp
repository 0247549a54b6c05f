#include "lsp/lsp_failure.h"

QString LSPFailure::text() const
{
    switch (kind) {
    case Kind::response:
        return message;
    case Kind::ended:
        return QStringLiteral("it stopped");
    case Kind::timedOut:
        return QStringLiteral("it timed out");
    case Kind::cancelled:
        return QStringLiteral("it was cancelled");
    case Kind::unreadable:
        return QStringLiteral("its answer couldn't be read (%1)").arg(message);
    }
    return {};
}

#include "model/next_kind.h"

QString label(NextKind kind)
{
    switch (kind) {
    case NextKind::doIt:
        return QStringLiteral("Do");
    case NextKind::decide:
        return QStringLiteral("Decide");
    case NextKind::dated:
        return QStringLiteral("Dated");
    case NextKind::blocked:
        return QStringLiteral("Blocked");
    case NextKind::review:
        return QStringLiteral("Waiting to be read");
    case NextKind::upgrade:
        return QStringLiteral("Ready to upgrade");
    }
    return {};
}

QString glyph(NextKind kind)
{
    switch (kind) {
    case NextKind::doIt:
        return QStringLiteral(u"\u25B8");
    case NextKind::decide:
        return QStringLiteral("?");
    case NextKind::dated:
        return QStringLiteral("!");
    case NextKind::blocked:
        return QStringLiteral(u"\u23F8");
    case NextKind::review:
        return QStringLiteral(u"\u2261");
    case NextKind::upgrade:
        return QStringLiteral(u"\u2191");
    }
    return {};
}

bool isWaiting(NextKind kind)
{
    switch (kind) {
    case NextKind::decide:
    case NextKind::dated:
    case NextKind::blocked:
        return true;
    case NextKind::doIt:
    case NextKind::review:
    case NextKind::upgrade:
        return false;
    }
    return false;
}

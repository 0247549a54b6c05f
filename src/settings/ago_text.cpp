#include "settings/ago_text.h"

#include "platform/counted_text.h"

QString agoText(qint64 seconds)
{
    if (seconds < 3600)
        return countedText(seconds / 60, u"minute", u"minutes") + QStringLiteral(" ago");
    if (seconds < 86400)
        return countedText(seconds / 3600, u"hour", u"hours") + QStringLiteral(" ago");
    return countedText(seconds / 86400, u"day", u"days") + QStringLiteral(" ago");
}

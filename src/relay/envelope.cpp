#include "relay/envelope.h"

#include <algorithm>

namespace MacLink {

void sortParts(Message& parts)
{
    std::ranges::stable_sort(parts, {}, &Envelope::part);
}

QString joinedData(Message parts)
{
    sortParts(parts);
    QString text;
    for (const Envelope& part : parts)
        text += part.data;
    return text;
}

} // namespace MacLink

#pragma once

#include "status/service_indicator.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One open incident of a platform, as its feed tells it.
struct ServiceIncident {
    // Unique within one state: the feed's own id or link, else a prefix of
    // the feed and the incident's position or component.
    QString id;
    QString name;
    // The incident's phase in the feed's own word, or a fixed one.
    QString status;
    ServiceIndicator impact = ServiceIndicator::ok;
    // An http or https link only: the readers drop any other address, so
    // nothing a feed sends can make the bench open a file or a program.
    std::optional<QString> url;
    std::optional<QDateTime> startedAt;
    QString latestUpdate;

    friend bool operator==(const ServiceIncident&, const ServiceIncident&) = default;
};

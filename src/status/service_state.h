#pragma once

#include "status/service_incident.h"
#include "status/service_indicator.h"

#include <QList>
#include <QString>

// The reading of one platform's feed.
struct ServiceState {
    // The catalog id of the platform read.
    QString id;
    ServiceIndicator indicator = ServiceIndicator::unknown;
    // One line in words: the feed's summary, the incident that matters, or
    // one of the bench's own sentences.
    QString detail;
    QList<ServiceIncident> incidents;

    friend bool operator==(const ServiceState&, const ServiceState&) = default;
};

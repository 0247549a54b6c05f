#pragma once

#include <QString>

// The kind of status feed a platform publishes. Only the standard hosted
// status page carries a value: its base address.
struct ServiceSource {
    enum class Kind { statuspage, aws, gcp, heroku, stripe, slack };

    Kind kind = Kind::statuspage;
    // The status page's base address; empty for the other kinds.
    QString host;

    static ServiceSource statuspage(QString host) { return {Kind::statuspage, std::move(host)}; }

    // Hosts compare exactly, letter case included.
    friend bool operator==(const ServiceSource&, const ServiceSource&) = default;
};

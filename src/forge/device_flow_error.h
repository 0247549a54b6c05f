#pragma once

#include "model/provider.h"

#include <QString>

#include <optional>

class Defaults;

// A forge's refusal during device-flow sign-in: its OAuth error code,
// "invalid_response" for an answer that lacks what the flow needs, or "http_"
// and the status for an answer that is no OAuth answer at all.
struct DeviceFlowError {
    QString code;
    // The forge's "error_description", or the body of an unexpected answer.
    std::optional<QString> description;
    Provider provider = Provider::github;

    // The sentence the user sees. Some name where the app's registration is
    // managed, which the provider's application from `defaults` says.
    QString message(const Defaults& defaults) const;
    bool operator==(const DeviceFlowError&) const = default;
};

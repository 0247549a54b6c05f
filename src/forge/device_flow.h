#pragma once

#include "forge/device_flow_error.h"
#include "forge/forge_app.h"
#include "platform/transport_error.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <variant>

class HTTPTransport;
class QObject;

// The OAuth 2.0 device authorization grant (RFC 8628) against one forge: asks
// for a user code and polls for the token. It keeps no state between calls;
// everything a later poll needs travels in the `Verification`.
class DeviceFlow {
public:
    using Seconds = std::chrono::duration<double>;

    struct Verification {
        QString userCode;
        QUrl verificationURL;
        QString deviceCode;
        Seconds interval{5};
        QDateTime expiresAt;
        bool operator==(const Verification&) const = default;
    };

    struct Granted {
        QString accessToken;
        std::optional<QString> refreshToken;
        bool operator==(const Granted&) const = default;
    };
    struct Pending {
        bool operator==(const Pending&) const = default;
    };
    // The wait to use from now on: five seconds more than the one in use, or
    // the forge's own when it names a longer one.
    struct SlowDown {
        Seconds interval;
        bool operator==(const SlowDown&) const = default;
    };
    struct Expired {
        bool operator==(const Expired&) const = default;
    };
    struct Denied {
        bool operator==(const Denied&) const = default;
    };
    using PollResult = std::variant<Granted, Pending, SlowDown, Expired, Denied, DeviceFlowError>;

    // A 2xx answer whose body is not the JSON record the endpoint gives.
    struct DecodingError {
        QString reason;
        bool operator==(const DecodingError&) const = default;
    };
    using Failure = std::variant<DeviceFlowError, TransportError, DecodingError>;

    template <typename T> using Done = std::function<void(std::expected<T, Failure>)>;

    static constexpr Seconds defaultInterval{5};
    static constexpr Seconds slowDownStep{5};
    static constexpr std::chrono::seconds defaultLifetime{900};
    static constexpr std::chrono::seconds requestTimeout{60};

    DeviceFlow(HTTPTransport& transport, ForgeApp app);

    const ForgeApp& app() const { return m_app; }

    // Asks for a user code; `now` dates the codes' expiry. `done` is called
    // once while `context` lives.
    void requestCode(const QDateTime& now, const QObject* context, Done<Verification> done) const;
    // Asks once whether the user has finished; `interval` is the wait in use,
    // which a "slow_down" raises. Refusals the flow knows become results; only
    // an answer that is no OAuth answer, or none at all, fails.
    void poll(const QString& deviceCode, Seconds interval, const QObject* context, Done<PollResult> done) const;

    // The text the user sees for any failure of the flow.
    static QString message(const Failure& failure, const Defaults& defaults);
    // The form as the endpoints read it: "name=value" joined with "&", every
    // character of a value but letters and digits percent-encoded as UTF-8.
    static QByteArray formBody(const QList<std::pair<QString, QString>>& form);
    // One value of such a form; GitLab's project paths are written the same way.
    static QByteArray percentEncoded(const QString& value);

private:
    // The one routine behind both requests: posts the form and gives the JSON
    // object of a 2xx answer, or of a 4xx answer that is one.
    void post(const QUrl& url, const QList<std::pair<QString, QString>>& form, const QObject* context,
              Done<QJsonObject> done) const;

    HTTPTransport& m_transport;
    ForgeApp m_app;
};

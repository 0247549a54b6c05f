#pragma once

#include "relay/link_error.h"

#include "model/provider.h"

#include <QJsonValue>
#include <QObject>

#include <expected>
#include <functional>
#include <memory>

class Forge;
class ModelContext;
class RemoteSource;

namespace MacLink {

// The pull or merge request of the branch a checkout is on, asked for from
// the phone: the branch is pushed to origin, then the bench project's request
// for it is named, or a new one is opened ready for review. Git runs off the
// interface thread; the model and the forge are used on it. The forge's
// records stay out of this header: the phone's records share their names.
class PhonePullRequest : public QObject {
    Q_OBJECT

public:
    using Reply = std::function<void(std::expected<QJsonValue, LinkError>)>;

    struct Setup {
        // The bench's projects, with their repositories and cached requests.
        ModelContext* context = nullptr;
        // The provider's forge; kept alive until its answer arrives.
        std::function<std::shared_ptr<const Forge>(Provider)> forge;
        // The tokens a push of the repository may send, in order, handed to
        // `done` on the context's thread once the keychain has answered.
        std::function<void(const RemoteSource*, const QObject* context, std::function<void(QStringList)> done)>
            pushTokens;
    };

    explicit PhonePullRequest(Setup setup, QObject* parent = nullptr);

    void open(const QString& checkout, const Reply& reply);

    static QString body();

private:
    Setup m_setup;
};

} // namespace MacLink

#pragma once

#include "forge/forge.h"
#include "support/wait_until.h"

#include <QObject>

#include <functional>
#include <optional>

// Runs one forge call and waits for its answer.
template <typename T> Forge::Result<T> forgeCall(const std::function<void(const QObject*, Forge::Done<T>)>& call)
{
    QObject context;
    std::optional<Forge::Result<T>> outcome;
    call(&context, [&outcome](Forge::Result<T> result) { outcome = std::move(result); });
    waitUntil([&] { return outcome.has_value(); });
    if (!outcome)
        return std::unexpected(ClientError::undecodable(QStringLiteral("no answer came")));
    return std::move(*outcome);
}

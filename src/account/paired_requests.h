#pragma once

#include "account/supabase_error.h"

#include <QObject>
#include <QPointer>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

// Two requests of the account sent at once, one for each forge, judged in a
// fixed order: the first one's failure wins, and the second, cancelled if it
// is still out, is then not waited for. `done` hears both answers, or the
// failure, while `context` lives.
template <typename T>
using PairedStart = std::function<void(const QObject*, std::function<void(std::expected<T, SupabaseError>)>)>;

template <typename T>
void bothAtOnce(const PairedStart<T>& first, const PairedStart<T>& second, const QObject* context,
                std::function<void(std::expected<std::pair<T, T>, SupabaseError>)> done)
{
    // Each request's own context; letting go of one cancels its request.
    struct LaterDeleter {
        void operator()(QObject* object) const { object->deleteLater(); }
    };
    struct State {
        std::optional<std::expected<T, SupabaseError>> first;
        std::optional<std::expected<T, SupabaseError>> second;
        std::unique_ptr<QObject, LaterDeleter> firstContext{new QObject};
        std::unique_ptr<QObject, LaterDeleter> secondContext{new QObject};
        QPointer<const QObject> caller;
        bool over = false;
        std::function<void(std::expected<std::pair<T, T>, SupabaseError>)> done;
    };
    const auto state = std::make_shared<State>();
    state->caller = context;
    state->done = std::move(done);
    const auto decide = [state] {
        if (state->over || !state->first)
            return;
        if (!*state->first) {
            state->over = true;
            state->secondContext.reset();
            if (state->caller)
                state->done(std::unexpected(state->first->error()));
            return;
        }
        if (!state->second)
            return;
        state->over = true;
        if (!state->caller)
            return;
        if (!*state->second)
            return state->done(std::unexpected(state->second->error()));
        state->done(std::pair<T, T>(std::move(**state->first), std::move(**state->second)));
    };
    first(state->firstContext.get(), [state, decide](std::expected<T, SupabaseError> answer) {
        state->first = std::move(answer);
        decide();
    });
    if (!state->over)
        second(state->secondContext.get(), [state, decide](std::expected<T, SupabaseError> answer) {
            state->second = std::move(answer);
            decide();
        });
}

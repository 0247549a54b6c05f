#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// Asks through `ask`, which answers once on the context it is given, and waits
// for that answer in a loop of its own that takes no user input, so the
// interface thread still hears a request to quit. None when `limit` passes
// first; the answer that comes later is dropped with the loop.
template <typename Answer>
std::optional<Answer> waitForAnswer(const std::function<void(const QObject*, std::function<void(Answer)>)>& ask,
                                    std::chrono::milliseconds limit)
{
    QEventLoop loop;
    std::optional<Answer> answer;
    ask(&loop, [&answer, &loop](Answer given) {
        answer = std::move(given);
        loop.quit();
    });
    if (!answer) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return answer;
}

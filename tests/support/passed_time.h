#pragma once

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

// Time moved on by hand, for code that takes its waits as an injected
// `sleep(wait, context, then)`: a wait runs once `pass` has moved the clock to
// its end, and not at all when its context is gone by then.
class PassedTime {
public:
    using Sleep = std::function<void(std::chrono::milliseconds wait, QObject* context, std::function<void()> then)>;

    Sleep sleep()
    {
        return [this](std::chrono::milliseconds wait, QObject* context, std::function<void()> then) {
            m_waits.push_back({m_now + wait, QPointer(context), std::move(then)});
        };
    }
    // Runs, in the order they fall due, the waits that end within `span`.
    void pass(std::chrono::milliseconds span)
    {
        const auto until = m_now + span;
        std::ranges::stable_sort(m_waits, {}, &Wait::due);
        while (!m_waits.empty() && m_waits.front().due <= until) {
            Wait due = std::move(m_waits.front());
            m_waits.erase(m_waits.begin());
            m_now = due.due;
            if (due.context)
                due.then();
        }
        m_now = until;
    }

private:
    struct Wait {
        std::chrono::milliseconds due;
        QPointer<QObject> context;
        std::function<void()> then;
    };
    std::chrono::milliseconds m_now{};
    std::vector<Wait> m_waits;
};

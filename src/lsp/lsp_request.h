#pragma once

#include <functional>
#include <memory>
#include <utility>

// The caller's hold on a request in flight: cancelling tells the server (when
// the request has reached it) and fails the request with `cancelled`. Once the
// request has its answer, cancelling does nothing. Copies share one request;
// a default-made handle holds none. Interface thread only.
class LSPRequest {
public:
    LSPRequest() = default;
    explicit LSPRequest(std::function<void()> cancel)
        : m_cancel(std::make_shared<std::function<void()>>(std::move(cancel)))
    {}

    void cancel() const
    {
        if (m_cancel && *m_cancel)
            std::exchange(*m_cancel, nullptr)();
    }

private:
    std::shared_ptr<std::function<void()>> m_cancel;
};

#pragma once

#include "lsp/lsp_request.h"

#include <QtGlobal>

// The one request of a kind whose answer still counts: asking anew or
// cancelling moves the generation on, so the answer of a cancelled or
// replaced request never shows.
class LatestRequest {
public:
    // A new generation for the request asked next, whose answer counts
    // while `isCurrent` of it holds.
    quint64 next() { return ++m_generation; }
    void hold(LSPRequest request) { m_request = std::move(request); }
    void cancel()
    {
        ++m_generation;
        m_request.cancel();
    }
    bool isCurrent(quint64 generation) const { return generation == m_generation; }

private:
    LSPRequest m_request;
    quint64 m_generation = 0;
};

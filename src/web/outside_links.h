#pragma once

#include "screenkit/address_opener.h"

#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

// Hands links that are no web page to the desktop, through the address
// opener's question. A page may ask for that only by the user's click, and at
// most once in a while: a page that clicks for itself cannot pile questions up
// in front of the user.
class OutsideLinks {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // How long after a question a page's next request is dropped.
    static constexpr std::chrono::seconds pageQuiet{5};

    explicit OutsideLinks(AddressOpener opener, Clock now = &std::chrono::steady_clock::now);

    // From the app's own screens.
    void open(const QUrl& url) const;
    // From a page: dropped while the last question is less than pageQuiet
    // old, counted from its answer.
    void openFromPage(const QUrl& url);

private:
    AddressOpener m_opener;
    Clock m_now;
    std::optional<std::chrono::steady_clock::time_point> m_lastQuestion;
};

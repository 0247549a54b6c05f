#pragma once

#include "git/file_browser_order.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <stop_token>

// Every file git would see in a checkout, as git itself lists them: the
// tracked files and the untracked ones its ignore rules leave, in the order
// of the Files list. A scan stops at its file limit; a search past it reads
// this list instead. Blocks on git: call it off the interface thread. The
// order found for one listing is kept for the next, as the paths of a
// checkout mostly stay the same; safe to use from several threads.
class CheckoutListing {
public:
    // Relative paths; none when git cannot be run, fails or `stop` is
    // requested.
    std::optional<QStringList> files(const QString& root, std::stop_token stop);

private:
    // Held while a listing sorts: a listing waits for the one before it only
    // when that one's search was dropped, and then finds its order.
    std::mutex m_lock;
    FileBrowserOrder m_order;
};

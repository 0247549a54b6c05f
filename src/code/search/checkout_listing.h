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
// checkout mostly stay the same, and so is the last listing, for the searches
// made while its files stay as they were; safe to use from several threads.
class CheckoutListing {
public:
    // Relative paths; none when git cannot be run, fails or `stop` is
    // requested. A `look` (whatever counts the changes of the checkout's
    // files) the same as the last listing's of `root` gives that listing
    // again; none always lists afresh.
    std::optional<QStringList> files(const QString& root, std::optional<quint64> look, std::stop_token stop);

private:
    struct Listed {
        QString root;
        quint64 look = 0;
        QStringList paths;
    };

    // Held while a listing sorts: a listing waits for the one before it only
    // when that one's search was dropped, and then finds its order.
    std::mutex m_lock;
    FileBrowserOrder m_order;
    std::optional<Listed> m_last;
};

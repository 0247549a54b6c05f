#pragma once

#include <QString>

// Why a status feed's body could not be read: what was wrong, for the log and
// for tests. The platform then reads as one whose page could not be reached.
struct FeedError {
    QString reason;
};

#pragma once

#include "project/change_row_frame.h"

#include <QDateTime>

class PullRequestCache;

// One open pull or merge request on the changes page: its number, title and
// branches with their age, its checks when known, and whether it waits to be
// read, marked by the leading bar too.
class OpenChangeRow : public ChangeRowFrame {
    Q_OBJECT
public:
    enum class Reading { read, unread };

    OpenChangeRow(const PullRequestCache& request, Reading reading, const QDateTime& now, QWidget* parent = nullptr);
};

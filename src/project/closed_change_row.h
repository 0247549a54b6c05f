#pragma once

#include "project/change_row_frame.h"

class Calendar;
class ReviewRecord;
struct ClosedChange;
enum class Provider;

// One merged or closed change on the changes page: its number and title, when
// it went in and whether it was read here first, and how it ended.
class ClosedChangeRow : public ChangeRowFrame {
    Q_OBJECT
public:
    ClosedChangeRow(const ClosedChange& change, Provider provider, const ReviewRecord* record,
                    const Calendar& calendar, QWidget* parent = nullptr);
};

#pragma once

#include "account/read_failure.h"

#include <QString>

// Why rows of a synced table were refused: the table, and the row and column
// that broke its record (the failure's path starts at the row's place in
// its list). The text names all three.
struct RowsError {
    QString table;
    ReadFailure read;

    QString message() const;
    friend bool operator==(const RowsError&, const RowsError&) = default;
};

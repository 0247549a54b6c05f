#pragma once

#include "platform/store/store_error.h"

#include <QDateTime>

#include <expected>

class ModelContext;

// The one sequence every save after a local edit follows: the pre-save stamp,
// the save, then the store-health record cleared or set with "saving". With
// nothing to save, the record stays as it is.
std::expected<void, StoreError> saveBench(ModelContext& context,
                                          const QDateTime& now = QDateTime::currentDateTimeUtc());

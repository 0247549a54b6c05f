#pragma once

#include "git/object_id.h"

#include <gtest/gtest.h>

#include <QString>

// The id a test writes out in hex; a typo in it fails the test.
inline ObjectID id(const QString& hex)
{
    const auto parsed = ObjectID::fromHex(QStringView(hex));
    EXPECT_TRUE(parsed.has_value()) << hex.toStdString();
    return parsed.value_or(ObjectID());
}

#include "cloud/own_receipts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The first and last receipt of an upsert's answer, to the backend's own
// precision, which writes no trailing zeros of a fraction.
TEST(OwnReceipts, TheFirstAndLastReceiptComeToTheBackendsPrecision)
{
    const QByteArray id = "\"id\":\"6f1c2d3e-0000-4000-8000-00000000000a\"";
    const struct {
        const char* name;
        QByteArray answer;
        std::optional<CloudStore::OwnReceipts> read;
    } cases[] = {
        {"finer digits within one millisecond",
         "[{" + id + ",\"received_at\":\"2026-03-02T10:00:00.1234+00:00\"},{" + id +
             ",\"received_at\":\"2026-03-02T10:00:00.12+00:00\"},{" + id +
             ",\"received_at\":\"2026-03-02T10:00:00.1231+00:00\"}]",
         CloudStore::OwnReceipts{
             .rows = 3, .first = u"2026-03-02T10:00:00.12+00:00"_s, .last = u"2026-03-02T10:00:00.1234+00:00"_s}},
        {"a whole second before a later one out of order",
         "[{" + id + ",\"received_at\":\"2026-03-02T10:00:01.5+00:00\"},{" + id +
             ",\"received_at\":\"2026-03-02T10:00:01+00:00\"}]",
         CloudStore::OwnReceipts{
             .rows = 2, .first = u"2026-03-02T10:00:01+00:00"_s, .last = u"2026-03-02T10:00:01.5+00:00"_s}},
        {"no rows", "[]", std::nullopt},
        {"a row without its receipt", "[{" + id + "}]", std::nullopt},
        {"a row without its id", "[{\"received_at\":\"2026-03-02T10:00:01+00:00\"}]", std::nullopt},
        {"no list", "{}", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CloudStore::OwnReceipts::read(c.answer), c.read);
    }
}

} // namespace

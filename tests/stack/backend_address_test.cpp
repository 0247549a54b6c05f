/*
 * Checks that openableAddress() accepts http and https addresses and gives nullopt for other
 * schemes, bare paths and empty text.
 */
#include "stack/backend_address.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(BackendAddressTest, OpensOnlyWebAddresses)
{
    EXPECT_EQ(openableAddress(u"https://github.com/acme/lib/releases"_s),
              QUrl(u"https://github.com/acme/lib/releases"_s));
    // QUrl lower-cases the scheme, so both spellings compare equal.
    EXPECT_EQ(openableAddress(u"HTTP://example.com"_s), QUrl(u"http://example.com"_s));
    for (const QString& refused : {u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"smb://host/share"_s,
                                   u"/usr/bin/env"_s, u"https://"_s, u"x-terminal-emulator:sh"_s, u""_s})
        EXPECT_EQ(openableAddress(refused), std::nullopt) << qPrintable(refused);
}

} // namespace

#include "account/auth_records.h"
#include "account/supabase_error.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SupabaseError, EachRefusalReadsAsItsSentence)
{
    struct Case {
        int status;
        std::optional<QString> body;
        QString text;
    };
    const QList<Case> cases{
        {429, uR"({"msg":"slow down"})"_s, u"Too many attempts. Waiting a minute is the fix."_s},
        {422, uR"({"msg":"Password should be at least 6 characters"})"_s, u"Password should be at least 6 characters"_s},
        {422, std::nullopt, u"Supabase would not accept that email or password."_s},
        {400, u"Invalid login CREDENTIALS"_s, u"That email and password do not match an account."_s},
        {400, u"Bad request"_s, u"Supabase replied 400: Bad request"_s},
        {500, std::nullopt, u"Supabase replied 500."_s},
        {503, uR"({"error":"e","error_description":"the description"})"_s, u"Supabase replied 503: the description"_s},
        {502, uR"(<html><body>Bad Gateway</body></html>)"_s, u"Supabase replied 502: <html><body>Bad Gateway</body></html>"_s},
    };
    for (const Case& test : cases)
        EXPECT_EQ(SupabaseError::rejection(test.status, test.body).errorDescription(), test.text) << test.status;
}

TEST(AuthRecords, ASessionReplyReadsWholeOrNotAtAll)
{
    struct Case {
        QByteArray body;
        QString failure;
    };
    const QList<Case> cases{
        {R"({"access_token":"a","refresh_token":"r","expires_in":null,"user":{"id":"u","new_key":1}})", {}},
        {R"({"access_token":"a","user":{"email":"e"}})", u"column id is missing"_s},
        {R"({"access_token":"a","expires_in":"3600"})", u"column expires_in is not what this build expects"_s},
        {R"({"access_token":"a","expires_in":3600.5})", u"column expires_in is not what this build expects"_s},
        {R"({"user":{"id":"u","factors":[{"id":"f"},{"id":3}]}})", u"column user.factors.id is not what this build expects"_s},
        {R"([])", u"a value is not what this build expects"_s},
    };
    for (const Case& test : cases) {
        const auto session = AuthRecords::readSession(test.body);
        if (test.failure.isEmpty()) {
            ASSERT_TRUE(session) << test.body.toStdString();
            EXPECT_FALSE(session->expiresIn);
        } else {
            ASSERT_FALSE(session) << test.body.toStdString();
            EXPECT_EQ(describeReadFailure(session.error()), test.failure);
        }
    }
    // An HTML page is the parser's own complaint, not a column.
    const auto html = AuthRecords::readSession("<html><body>Bad Gateway</body></html>");
    ASSERT_FALSE(html);
    EXPECT_EQ(html.error().kind, ReadFailure::Kind::other);
}

TEST(DescribeReadFailure, LeavesOutListPositionsOnly)
{
    const auto text = [](QStringList path) {
        return describeReadFailure({.kind = ReadFailure::Kind::wrongType, .path = std::move(path), .detail = {}});
    };
    EXPECT_EQ(text({u"blockers"_s, u"0"_s, u"to"_s}), u"column blockers.to is not what this build expects"_s);
    EXPECT_EQ(text({u"-3"_s, u"+4"_s, u"a"_s}), u"column a is not what this build expects"_s);
    EXPECT_EQ(text({u"-"_s, u"1a"_s, u"99999999999999999999"_s}),
              u"column -.1a.99999999999999999999 is not what this build expects"_s);
    EXPECT_EQ(text({u"0"_s}), u"a value is not what this build expects"_s);
}

TEST(SupabaseError, ADuplicateIsA409OrTheUniqueViolationCode)
{
    EXPECT_TRUE(SupabaseError::rejection(409, std::nullopt).isDuplicate());
    EXPECT_TRUE(SupabaseError::rejection(400, uR"({"code":"23505"})"_s).isDuplicate());
    EXPECT_FALSE(SupabaseError::rejection(400, uR"({"code":"23503"})"_s).isDuplicate());
    // The code counts only as the JSON string a refusal writes it as.
    EXPECT_FALSE(SupabaseError::rejection(400, u"key 23505 of another kind"_s).isDuplicate());
    SupabaseError written = SupabaseError::rejection(400, uR"({"code":"23505","message":"duplicate key"})"_s);
    written.view = u"tavrin_packages"_s;
    EXPECT_TRUE(written.isDuplicate());
}

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "stack/registry_search.h"
#include "support/case_name.h"
#include "support/stand_in_registry.h"
#include "support/wait_until.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "platform/http_transport.h"
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class RegistrySearchTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const QStringView key :
             {DefaultsKeys::npmSearchURL, DefaultsKeys::packagistSearchURL, DefaultsKeys::rubygemsSearchURL,
              DefaultsKeys::cargoSearchURL, DefaultsKeys::nugetSearchURL, DefaultsKeys::wordpressSearchURL})
            m_defaults.setString(key, m_registry.base());
    }

    // Searches and waits for the one answer.
    RegistrySearch::Answer search(const QString& query, const QString& registry)
    {
        // The callback writes to these locals by reference, so the function must not return while
        // a search could still answer.
        std::optional<RegistrySearch::Answer> answer;
        int answers = 0;
        // A shorter limit, so the silent registry's case waits two seconds, not ten.
        RegistrySearch::search(
            query, registry, m_transport, m_defaults, &m_registry,
            [&](RegistrySearch::Answer hits) {
                answer = std::move(hits);
                ++answers;
            },
            std::chrono::seconds(2));
        // The wait of 15 seconds is well above the search's own limit of 2, so a timeout arrives
        // as an answer and not as a failed wait.
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }, std::chrono::seconds(15)));
        EXPECT_EQ(answers, 1);
        // If nothing arrived, a made-up hit is returned that no test expects, so the caller's
        // comparison fails instead of reading an empty optional.
        return answer.value_or(QList<RegistryHit>{{u"no answer"_s, {}, {}}});
    }

    QTemporaryDir m_folder;
    Defaults m_defaults{m_folder.filePath(u"settings.ini"_s)};
    StandInRegistry m_registry;
    HTTPTransport m_transport;
};

// The target is the raw path and query as received, still percent-encoded, so encoding mistakes
// show up in it.
struct ShapeCase {
    const char* name;
    QString registry;
    QByteArray body;
    QByteArray target;
    QList<RegistryHit> hits;
};

class RegistryShapeTest : public RegistrySearchTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(RegistryShapeTest, ReadsTheRegistrysAnswer)
{
    const ShapeCase& c = GetParam();
    m_registry.body = c.body;
    // The outer blanks must be trimmed and the rest encoded: blank as %20, & as %26, + as %2B and
    // # as %23. A bare & would start a new parameter and a bare # would cut the query off as a
    // fragment.
    EXPECT_EQ(search(u" acme &+#x "_s, c.registry), c.hits);
    // Stops the test here if no request came, since taking the first of an empty list is not
    // allowed.
    ASSERT_EQ(m_registry.targets.size(), 1);
    EXPECT_EQ(m_registry.targets.first(), c.target);
}

// Each case pins one registry's path, parameter names and reply layout. A missing or null
// description does not cost a hit. NuGet's name comes from the id field. WordPress takes the slug
// as the name and describes the hit by its name field, or by the short description when that is
// absent; the third plugin has no slug and is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryShapeTest,
    testing::Values(
        ShapeCase{
            "Npm",
            u"npm"_s,
            R"({"objects":[{"package":{"name":"acme","description":"A lib"}},{"package":{"name":"acme-x","description":null}},{"package":{"name":"acme-y"}}]})",
            "/-/v1/search?text=acme%20%26%2B%23x&size=10",
            {{u"acme"_s, u"npm"_s, u"A lib"_s}, {u"acme-x"_s, u"npm"_s, u""_s}, {u"acme-y"_s, u"npm"_s, u""_s}}},
        ShapeCase{"Packagist",
                  u"packagist"_s,
                  R"({"results":[{"name":"acme/lib","description":"PHP"}],"total":1})",
                  "/search.json?q=acme%20%26%2B%23x&per_page=10",
                  {{u"acme/lib"_s, u"packagist"_s, u"PHP"_s}}},
        ShapeCase{"RubyGems",
                  u"rubygems"_s,
                  R"([{"name":"acme","info":"Gem"},{"name":"acme2"}])",
                  "/api/v1/search.json?query=acme%20%26%2B%23x&page=1",
                  {{u"acme"_s, u"rubygems"_s, u"Gem"_s}, {u"acme2"_s, u"rubygems"_s, u""_s}}},
        ShapeCase{"Cargo",
                  u"cargo"_s,
                  R"({"crates":[{"name":"acme","description":"Crate"}]})",
                  "/api/v1/crates?q=acme%20%26%2B%23x&per_page=10",
                  {{u"acme"_s, u"cargo"_s, u"Crate"_s}}},
        ShapeCase{"NuGet",
                  u"nuget"_s,
                  R"({"data":[{"id":"Acme.Lib","description":"Net"}]})",
                  "/query?q=acme%20%26%2B%23x&take=10",
                  {{u"Acme.Lib"_s, u"nuget"_s, u"Net"_s}}},
        ShapeCase{
            "WordPress",
            u"wordpress"_s,
            R"({"plugins":[{"slug":"acme","name":"Acme","short_description":"s"},{"slug":"acme-s","short_description":"Short"},{"name":"No slug"}]})",
            "/plugins/info/1.2/?action=query_plugins&request[search]=acme%20%26%2B%23x&request[per_page]=10",
            {{u"acme"_s, u"wordpress"_s, u"Acme"_s}, {u"acme-s"_s, u"wordpress"_s, u"Short"_s}}}),
    CaseName{});

// The RubyGems request carries a page number but no page size, so the cut to ten has to happen
// after the reply: of gem0 to gem29, gem0 to gem9 stay, in the order received.
TEST_F(RegistrySearchTest, RubyGemsIsCutToTen)
{
    QJsonArray gems;
    for (int i = 0; i < 30; ++i)
        gems.append(QJsonObject{{"name"_L1, u"gem%1"_s.arg(i)}});
    m_registry.body = QJsonDocument(gems).toJson();
    // An error turns into an empty list, which the size check below then reports.
    const QList<RegistryHit> hits = search(u"gem"_s, u"rubygems"_s).value_or(QList<RegistryHit>());
    ASSERT_EQ(hits.size(), 10);
    EXPECT_EQ(hits.last().name, u"gem9"_s);
    // The id joins registry and name, so equal names in two registries stay distinct.
    EXPECT_EQ(hits.first().id(), u"rubygems:gem0"_s);
}

struct FailureCase {
    const char* name;
    int status;
    QByteArray body;
    StandInRegistry::Answer mode;
    // Whether the registry answered at all, which the sheet says otherwise.
    bool answered;
};

class RegistryFailureTest : public RegistrySearchTest, public testing::WithParamInterface<FailureCase> {};

// An empty list means the registry replied but offered nothing usable; the error value means it
// gave no valid reply. A caller can thus tell no matches from no answer.
TEST_P(RegistryFailureTest, AnswersNoHits)
{
    m_registry.status = GetParam().status;
    m_registry.body = GetParam().body;
    m_registry.mode = GetParam().mode;
    const RegistrySearch::Answer answer = search(u"acme"_s, u"npm"_s);
    if (GetParam().answered)
        EXPECT_EQ(answer, QList<RegistryHit>{});
    else
        EXPECT_EQ(answer, std::unexpected(RegistrySearch::Unanswered{}));
    // Qt sends an idempotent request again once when the connection drops.
    EXPECT_FALSE(m_registry.targets.isEmpty());
}

// A valid reply with one hit. Used with status 404 and 500, it proves that the body of a failed
// request is not read, as otherwise acme would turn up.
const QByteArray npmAnswer = R"({"objects":[{"package":{"name":"acme"}}]})";

// With status 200, an HTML page, a missing array or a malformed item still counts as answered. A
// description of the number 3 discards its item, unlike a null or absent one. Hanging up and
// staying silent both end as unanswered, the latter through the 2 second limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryFailureTest,
    testing::Values(FailureCase{"NotFound", 404, npmAnswer, StandInRegistry::Answer::reply, false},
                    FailureCase{"ServerError", 500, npmAnswer, StandInRegistry::Answer::reply, false},
                    FailureCase{"HtmlPage", 200, "<html><body>Oops</body></html>", StandInRegistry::Answer::reply,
                                true},
                    FailureCase{"MissingArray", 200, R"({"total":1})", StandInRegistry::Answer::reply, true},
                    FailureCase{"ItemWithoutName", 200, R"({"objects":[{"package":{"description":"x"}}]})",
                                StandInRegistry::Answer::reply, true},
                    FailureCase{"DescriptionOfWrongType", 200,
                                R"({"objects":[{"package":{"name":"a","description":3}}]})",
                                StandInRegistry::Answer::reply, true},
                    FailureCase{"HungUp", 200, {}, StandInRegistry::Answer::hangUp, false},
                    FailureCase{"TimedOut", 200, {}, StandInRegistry::Answer::silence, false}),
    CaseName{});

TEST_F(RegistrySearchTest, SendsNothingForShortQueriesOrUnsearchableRegistries)
{
    m_registry.body = npmAnswer;
    // The last query is the letter e with a combining accent: two code units but one visible
    // character, so it is too short. Length is thus measured in characters as a reader sees them,
    // after trimming.
    for (const QString& query : {u"a"_s, u"  \t "_s, u" e\u0301 "_s})
        EXPECT_EQ(search(query, u"npm"_s), QList<RegistryHit>{}) << qPrintable(query);
    // NPM in capitals is not recognised, so registry names match by exact case.
    for (const QString& registry : {u"pypi"_s, u"go"_s, u"runtime"_s, u"NPM"_s})
        EXPECT_EQ(search(u"acme"_s, registry), QList<RegistryHit>{}) << qPrintable(registry);
    // The barrier: a two-character query is sent.
    EXPECT_EQ(search(u"ac"_s, u"npm"_s), (QList<RegistryHit>{{u"acme"_s, u"npm"_s, u""_s}}));
    EXPECT_EQ(m_registry.targets, QList<QByteArray>{"/-/v1/search?text=ac&size=10"});
}

TEST(RegistrySearchTableTest, BaseAddressesAreSettingsWithThePublicDefaults)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(u"settings.ini"_s));
    // With nothing stored the public address applies. One letter is enough here, so the minimum
    // query length is enforced by the search and not by the address builder. The letter é becomes
    // its two UTF-8 bytes, %C3%A9.
    EXPECT_EQ(RegistrySearch::searchURL(u"é"_s, u"npm"_s, defaults),
              QUrl(u"https://registry.npmjs.org/-/v1/search?text=%C3%A9&size=10"_s));
    // A file address is not accepted as a base, and the public host is used in its place.
    defaults.setString(DefaultsKeys::cargoSearchURL, u"file:///etc/"_s);
    EXPECT_EQ(RegistrySearch::searchURL(u"x"_s, u"cargo"_s, defaults)->host(), u"crates.io"_s);
    // A mirror may sit below a path of its own: its crates segment is kept and the API path is
    // appended to it.
    defaults.setString(DefaultsKeys::cargoSearchURL, u"https://mirror.example/crates"_s);
    EXPECT_EQ(RegistrySearch::searchURL(u"x"_s, u"cargo"_s, defaults),
              QUrl(u"https://mirror.example/crates/api/v1/crates?q=x&per_page=10"_s));

    // The list also holds pypi and go, which have a label but, as the test above shows, are not
    // searched.
    EXPECT_EQ(RegistrySearch::registries, (QStringList{u"npm"_s, u"packagist"_s, u"rubygems"_s, u"cargo"_s, u"nuget"_s,
                                                       u"wordpress"_s, u"pypi"_s, u"go"_s}));
    EXPECT_EQ(RegistrySearch::label(u"pypi"_s), u"PyPI"_s);
    // An unknown registry is labelled with its own key and has no coverage value.
    EXPECT_EQ(RegistrySearch::label(u"hex"_s), u"hex"_s);
    EXPECT_EQ(RegistrySearch::coverage(u"wordpress"_s), RegistryCoverage::unanalyzable);
    EXPECT_EQ(RegistrySearch::coverage(u"hex"_s), std::nullopt);
}

} // namespace

/*
 * Checks how LanguageTrust keeps one answer per repository as a signed JSON object in the
 * settings, and what it reports while that object can't be relied on. set() stores an answer,
 * answer() reads it back, and trust() narrows it to trusted or not trusted. Tests imitate a second
 * window or a relaunch by building new objects over the same settings file and keychain, and
 * imitate tampering by writing to Defaults directly, past the grants that sign.
 */
#include "lsp/language_trust.h"
#include "lsp/language_trust_changes.h"

#include "platform/defaults.h"
#include "platform/log_ring.h"
#include "support/answered_grants.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;
using Answer = LanguageTrust::Answer;

namespace {

// The order of the members matters: each is built from those before it, and they are destroyed in
// reverse, so the settings file outlasts whatever uses it.
class LanguageTrustTest : public SecretServiceTest {
protected:
    // Reads the raw value without checking its signature, so a test sees what is really stored. A
    // missing value, broken JSON or JSON that isn't an object all give an empty object.
    QJsonObject stored() const
    {
        return QJsonDocument::fromJson(defaults.dataValue(LanguageTrust::key).value_or(QByteArray())).object();
    }

    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_s)};
    AnsweredGrants grants{keychain};
    LanguageTrust trust{defaults, grants};
};

TEST_F(LanguageTrustTest, ARepositoryNeverAskedAboutIsUndecidedAndNotTrusted)
{
    // Undecided and refused both come out as not trusted; only answer() tells them apart, and so
    // whether the user still has to be asked.
    EXPECT_EQ(trust.answer(u"/src/app"_s), Answer::undecided);
    EXPECT_EQ(trust.trust(u"/src/app"_s), RepositoryTrust::notTrusted);
}

TEST_F(LanguageTrustTest, AStoredAnswerReadsTheSameInEveryWindowAndAfterARelaunch)
{
    trust.set(Answer::allowed, u"/src/app"_s);
    trust.set(Answer::refused, u"/src/other"_s);
    const LanguageTrust otherWindow(defaults, grants);
    EXPECT_EQ(otherWindow.answer(u"/src/app"_s), Answer::allowed);
    EXPECT_EQ(otherWindow.trust(u"/src/app"_s), RepositoryTrust::trusted);
    EXPECT_EQ(otherWindow.answer(u"/src/other"_s), Answer::refused);
    EXPECT_EQ(otherWindow.trust(u"/src/other"_s), RepositoryTrust::notTrusted);

    // Opens the same file through new objects, so the answer has to come from what was stored and
    // not from memory held by the first ones.
    Defaults relaunched(defaults.filePath());
    AnsweredGrants relaunchedGrants(keychain);
    EXPECT_EQ(LanguageTrust(relaunched, relaunchedGrants).answer(u"/src/app"_s), Answer::allowed);
    // Allowed is stored as true and refused as false. Undecided has no value of its own: the
    // repository is simply absent.
    EXPECT_EQ(stored(), (QJsonObject{{u"/src/app"_s, true}, {u"/src/other"_s, false}}));
}

// The app asks the keychain for the signing key as it starts and does not
// wait: what a window checks meanwhile is answered once the key is in, and
// what the user answers meanwhile is signed then, the earlier answers kept.
TEST_F(LanguageTrustTest, ACheckBeforeTheKeychainAnswersIsAnsweredOnceItDoesAndAnAnswerMeanwhileIsKept)
{
    trust.set(Answer::allowed, u"/src/app"_s);
    Defaults relaunched(defaults.filePath());
    // Unlike the fixture's AnsweredGrants, this one doesn't have the key yet when the checks below
    // run, which makes the waiting state visible.
    SignedGrants relaunchedGrants(keychain);
    const LanguageTrust later(relaunched, relaunchedGrants);
    QObject window;
    bool answered = false;
    later.whenAnswered(&window, [&] { answered = true; });

    EXPECT_EQ(later.answer(u"/src/app"_s), Answer::waiting) << "undecided would ask the user again";
    EXPECT_EQ(later.trust(u"/src/app"_s), RepositoryTrust::notTrusted);
    // Accepted although nothing can be signed yet. The answer is held until the key arrives and
    // then joined to the stored ones, so "/src/app" must still be there at the end.
    ASSERT_TRUE(later.set(Answer::refused, u"/src/other"_s));

    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(later.answer(u"/src/app"_s), Answer::allowed);
    EXPECT_EQ(later.trust(u"/src/app"_s), RepositoryTrust::trusted);
    EXPECT_EQ(later.answer(u"/src/other"_s), Answer::refused);
    // Read from the relaunched settings and not through stored(), since the fixture's own Defaults
    // isn't the object that was written to.
    EXPECT_EQ(QJsonDocument::fromJson(relaunched.dataValue(LanguageTrust::key).value_or(QByteArray())).object(),
              (QJsonObject{{u"/src/app"_s, true}, {u"/src/other"_s, false}}));
}

TEST_F(LanguageTrustTest, UndecidedRemovesOnlyThatRepository)
{
    trust.set(Answer::allowed, u"/src/app"_s);
    trust.set(Answer::refused, u"/src/other"_s);
    trust.set(Answer::undecided, u"/src/app"_s);
    EXPECT_EQ(trust.answer(u"/src/app"_s), Answer::undecided);
    EXPECT_EQ(stored(), (QJsonObject{{u"/src/other"_s, false}}));
}

TEST_F(LanguageTrustTest, PathsThatDifferInLetterCaseAreTwoRepositories)
{
    trust.set(Answer::allowed, u"/src/App"_s);
    EXPECT_EQ(trust.answer(u"/src/app"_s), Answer::undecided);
    EXPECT_EQ(trust.answer(u"/src/App"_s), Answer::allowed);
}

TEST_F(LanguageTrustTest, AValueOfAnotherShapeReadsUndecidedAndIsReplacedAtTheNextStore)
{
    for (const QByteArray& value : {QByteArray("[true]"), QByteArray("{\"/src/app\": 1}"), QByteArray("not json")}) {
        // Written through the grants, so the signature is right and only the shape can make the
        // answer undecided: a list, a number where true or false belongs, and text that isn't
        // JSON.
        ASSERT_TRUE(grants.write(defaults, LanguageTrust::key, LanguageTrust::signatureKey,
                                 [&](const std::optional<QByteArray>&) { return value; }));
        EXPECT_EQ(trust.answer(u"/src/app"_s), Answer::undecided) << value.toStdString();
    }
    // The text would mean allowed if it had been stored in the proper way. Here it is put in as a
    // string, past the grants, and must not count.
    defaults.setString(LanguageTrust::key, u"{\"/src/app\": true}"_s);
    EXPECT_EQ(trust.answer(u"/src/app"_s), Answer::undecided);

    trust.set(Answer::refused, u"/src/other"_s);
    // The unusable value is replaced whole: nothing about "/src/app" is carried over.
    EXPECT_EQ(stored(), (QJsonObject{{u"/src/other"_s, false}}));
}

// What an agent that can write the settings file might do to get its way.
TEST_F(LanguageTrustTest, AnswersWrittenBehindOurBackAreUndecidedAndNeverSignedAfterwards)
{
    LogRing::install();
    // Grants trust to a repository the user never saw and turns the refusal stored below for
    // "/src/app" into an approval.
    const QByteArray forged = R"({"/src/agent":true,"/src/app":true})";
    const struct {
        const char* name;
        QString signature; // empty: keep the stored one
    } edits[] = {
        {"the value changed under the old signature", {}},
        {"a signature of its own making", u"q83vEjRWeJCrze8SNFZ4kKvN7xI0VniQq83vEjRWeJA="_s},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        // Each pass starts from a properly signed value, so the signature left in place in the
        // first case is a real one, made for other content.
        trust.set(Answer::refused, u"/src/app"_s);
        // Changes the value alone; the stored signature still belongs to the earlier value.
        defaults.setData(LanguageTrust::key, forged);
        if (!edit.signature.isEmpty())
            defaults.setString(LanguageTrust::signatureKey, edit.signature);

        EXPECT_EQ(trust.answer(u"/src/agent"_s), Answer::undecided);
        EXPECT_EQ(trust.trust(u"/src/agent"_s), RepositoryTrust::notTrusted);
        EXPECT_EQ(trust.answer(u"/src/app"_s), Answer::undecided) << "so the user is asked again";
        const QList<LogRing::Line> lines = LogRing::lines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last().category, u"keychain"_s);
        EXPECT_EQ(lines.last().message,
                  u"The stored codeLanguageTools is not trusted: it does not match its signature."_s);

        // The next answer starts afresh: the forged entries are not signed with it.
        trust.set(Answer::allowed, u"/src/other"_s);
        // The user's own refusal of "/src/app" is gone as well: once the value fails its check no
        // entry in it can be told from a forged one, so none is kept.
        EXPECT_EQ(stored(), (QJsonObject{{u"/src/other"_s, true}}));
        EXPECT_EQ(trust.answer(u"/src/agent"_s), Answer::undecided);
        EXPECT_EQ(trust.answer(u"/src/other"_s), Answer::allowed);
    }
}

TEST_F(LanguageTrustTest, EveryStoreTellsTheWindowsWithItsStoreAndRepository)
{
    std::vector<std::pair<Defaults*, QString>> heard;
    QObject listener;
    // The sender is shared and outlives the test, so the connection is tied to the listener and
    // ends with it, before the list it writes to is destroyed.
    QObject::connect(&LanguageTrustChanges::shared(), &LanguageTrustChanges::changed, &listener,
                     [&](Defaults* store, const QString& repository) { heard.emplace_back(store, repository); });
    trust.set(Answer::allowed, u"/src/app"_s);
    trust.set(Answer::allowed, u"/src/app"_s); // unchanged, still told
    ASSERT_EQ(heard.size(), 2u);
    // The store comes along with the repository, so that a listener can tell its own settings from
    // another store's.
    EXPECT_EQ(heard[1].first, &defaults);
    EXPECT_EQ(heard[1].second, u"/src/app"_s);
}

} // namespace

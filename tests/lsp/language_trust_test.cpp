#include "lsp/language_trust.h"
#include "lsp/language_trust_changes.h"

#include "platform/defaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;
using Answer = LanguageTrust::Answer;

namespace {

class LanguageTrustTest : public testing::Test {
protected:
    QJsonObject stored() const
    {
        return QJsonDocument::fromJson(defaults.dataValue(LanguageTrust::key).value_or(QByteArray())).object();
    }

    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_s)};
    LanguageTrust trust{defaults};
};

TEST_F(LanguageTrustTest, ARepositoryNeverAskedAboutIsUndecidedAndNotTrusted)
{
    EXPECT_EQ(trust.answer(u"/src/app"_s), Answer::undecided);
    EXPECT_EQ(trust.trust(u"/src/app"_s), RepositoryTrust::notTrusted);
}

TEST_F(LanguageTrustTest, AStoredAnswerReadsTheSameInEveryWindowAndAfterARelaunch)
{
    trust.set(Answer::allowed, u"/src/app"_s);
    trust.set(Answer::refused, u"/src/other"_s);
    const LanguageTrust otherWindow(defaults);
    EXPECT_EQ(otherWindow.answer(u"/src/app"_s), Answer::allowed);
    EXPECT_EQ(otherWindow.trust(u"/src/app"_s), RepositoryTrust::trusted);
    EXPECT_EQ(otherWindow.answer(u"/src/other"_s), Answer::refused);
    EXPECT_EQ(otherWindow.trust(u"/src/other"_s), RepositoryTrust::notTrusted);

    Defaults relaunched(defaults.filePath());
    EXPECT_EQ(LanguageTrust(relaunched).answer(u"/src/app"_s), Answer::allowed);
    EXPECT_EQ(stored(), (QJsonObject{{u"/src/app"_s, true}, {u"/src/other"_s, false}}));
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
        defaults.setData(LanguageTrust::key, value);
        EXPECT_EQ(trust.answer(u"/src/app"_s), Answer::undecided) << value.toStdString();
    }
    defaults.setString(LanguageTrust::key, u"{\"/src/app\": true}"_s);
    EXPECT_EQ(trust.answer(u"/src/app"_s), Answer::undecided);

    trust.set(Answer::refused, u"/src/other"_s);
    EXPECT_EQ(stored(), (QJsonObject{{u"/src/other"_s, false}}));
}

TEST_F(LanguageTrustTest, EveryStoreTellsTheWindowsWithItsStoreAndRepository)
{
    std::vector<std::pair<Defaults*, QString>> heard;
    QObject listener;
    QObject::connect(&LanguageTrustChanges::shared(), &LanguageTrustChanges::changed, &listener,
                     [&](Defaults* store, const QString& repository) { heard.emplace_back(store, repository); });
    trust.set(Answer::allowed, u"/src/app"_s);
    trust.set(Answer::allowed, u"/src/app"_s); // unchanged, still told
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].first, &defaults);
    EXPECT_EQ(heard[1].second, u"/src/app"_s);
}

} // namespace

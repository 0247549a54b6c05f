#include "code/search/code_search.h"
#include "code/search/search_summary.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A search over files written into a folder of its own, in English.
class SearchSummaryTest : public testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_search.inputs = [this] {
            return CodeSearch::Inputs{.root = m_root.path(), .paths = m_paths, .coverage = m_coverage};
        };
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(m_root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        m_paths.append(path);
    }
    void searchFor(const SearchOptions& options)
    {
        m_search.setOptions(options);
        m_search.run();
        ASSERT_TRUE(waitUntil([&] { return !m_search.isSearching(); }));
    }

    QTemporaryDir m_root;
    QStringList m_paths;
    CodeSearch::Coverage m_coverage = CodeSearch::Coverage::whole;
    CodeSearch m_search;
};

TEST_F(SearchSummaryTest, SaysWhatTheSearchFoundAndWhatReplacingAllWouldDo)
{
    EXPECT_EQ(SearchSummary::summary(m_search), u"Every file git would see, as it is now."_s);
    for (int file = 0; file < 11; ++file)
        write(u"%1.txt"_s.arg(file), QByteArray("zz\n").repeated(600) + (file == 0 ? "one\n" : ""));

    searchFor({.query = u"one"_s});
    EXPECT_EQ(SearchSummary::summary(m_search), u"1 result in 1 file"_s);
    EXPECT_EQ(SearchSummary::confirmTitle(m_search), u"Replace 1 match in 1 file with nothing?"_s);
    EXPECT_TRUE(SearchSummary::canReplaceAll(m_search));

    m_search.setReplacement(u"two"_s);
    searchFor({.query = u"zz"_s, .include = u"0.txt, 1.txt, 2.txt"_s});
    EXPECT_EQ(SearchSummary::summary(m_search), u"1,500 results in 3 files"_s);
    EXPECT_EQ(SearchSummary::confirmTitle(m_search), u"Replace 1,500 matches in 3 files with “two”?"_s);
    EXPECT_TRUE(SearchSummary::filtersActive(m_search));

    searchFor({.query = u"zz"_s, .exclude = u" \t"_s});
    EXPECT_EQ(SearchSummary::summary(m_search), u"5,000 results in 10 files — the first 5,000 only"_s);
    EXPECT_FALSE(SearchSummary::filtersActive(m_search));

    searchFor({.query = u"absent"_s});
    EXPECT_EQ(SearchSummary::summary(m_search), u"No results."_s);
    EXPECT_FALSE(SearchSummary::canReplaceAll(m_search));

    searchFor({.query = u"("_s, .regex = true});
    EXPECT_EQ(SearchSummary::summary(m_search), u"That isn't a pattern the search can read."_s);
    EXPECT_FALSE(SearchSummary::canReplaceAll(m_search));
}

// The folder is no repository, so git lists none of its files: the search
// falls back to the paths of the scan cut short and says so.
TEST_F(SearchSummaryTest, ASearchOfOnlyTheFilesOfACutScanSaysSo)
{
    write(u"kept.txt"_s, "one\n");
    m_coverage = CodeSearch::Coverage::scanCutShort;
    searchFor({.query = u"one"_s});
    EXPECT_TRUE(m_search.partial());
    EXPECT_EQ(SearchSummary::summary(m_search), u"1 result in 1 file — only the first 25,000 files were searched."_s);
    searchFor({.query = u"absent"_s});
    EXPECT_EQ(SearchSummary::summary(m_search), u"No results — only the first 25,000 files were searched."_s);

    m_coverage = CodeSearch::Coverage::whole;
    searchFor({.query = u"one"_s});
    EXPECT_EQ(SearchSummary::summary(m_search), u"1 result in 1 file"_s);
}

} // namespace

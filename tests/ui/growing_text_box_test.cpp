#include "ui/growing_text_box.h"

#include <QFontMetricsF>
#include <QSignalBlocker>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The height the box takes for `lines` lines of its font.
int linesHigh(const GrowingTextBox& box, int lines)
{
    return int(std::ceil(lines * QFontMetricsF(box.font()).lineSpacing())) + 2;
}

struct GrowthCase {
    const char* name;
    QString text;
    int width;
    int lines;
};

class GrowingTextBoxTest : public testing::TestWithParam<GrowthCase> {};

TEST_P(GrowingTextBoxTest, TakesTheLinesItsTextTakesUpToItsMost)
{
    GrowingTextBox box(4);
    box.resize(GetParam().width, 10);
    box.show();
    box.setPlainText(GetParam().text);
    EXPECT_EQ(box.height(), linesHigh(box, GetParam().lines));
}

const QString longLine = QStringLiteral("word ").repeated(40);

INSTANTIATE_TEST_SUITE_P(
    Texts, GrowingTextBoxTest,
    testing::Values(GrowthCase{"Empty", QString(), 400, 1}, GrowthCase{"OneLine", u"fix"_qs, 400, 1},
                    GrowthCase{"ThreeLines", u"a\nb\nc"_qs, 400, 3},
                    GrowthCase{"MoreLinesThanItsMost", u"a\nb\nc\nd\ne\nf"_qs, 400, 4},
                    GrowthCase{"ALongLineWrappedInANarrowBox", longLine, 120, 4}),
    [](const auto& info) { return info.param.name; });

// The composer and the commit box put their drafts back under a signal
// blocker; the box follows the document, not its own signal.
TEST(GrowingTextBox, FollowsTextSetUnderASignalBlockerAndANewWidth)
{
    GrowingTextBox box(8);
    box.resize(400, 10);
    box.show();
    {
        const QSignalBlocker quiet(&box);
        box.setPlainText(u"one\ntwo"_qs);
    }
    EXPECT_EQ(box.height(), linesHigh(box, 2));

    box.setPlainText(longLine);
    const int wide = box.height();
    box.resize(120, box.height());
    EXPECT_GT(box.height(), wide);
}

TEST(GrowingTextBox, AnEmptyBoxShowsItsWholePlaceholder)
{
    GrowingTextBox box(8);
    box.resize(120, 10);
    box.show();
    box.setPlaceholderText(longLine);
    box.fitLines();
    EXPECT_GT(box.height(), linesHigh(box, 1));
    box.setPlainText(u"x"_qs);
    EXPECT_EQ(box.height(), linesHigh(box, 1));
}

} // namespace

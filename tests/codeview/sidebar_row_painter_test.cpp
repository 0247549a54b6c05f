#include "codeview/sidebar_row_painter.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct RowTipCase {
    std::string name;
    FileStatus status;
    std::optional<QString> origin;
    SidebarRowPainter::FileLook look;
    // The letter's tooltip; none when the row shows no letter.
    std::optional<QString> letter;
    // The mark's tooltip; none when the row shows no mark.
    std::optional<QString> mark;
};

class SidebarRowTips : public testing::TestWithParam<RowTipCase> {};

TEST_P(SidebarRowTips, SayWhatTheLetterAndTheMarkMean)
{
    const RowTipCase& given = GetParam();
    const CodeFile file{u"src/name.txt"_s, given.status, {}, {}, given.origin};
    const QRectF row(0, 0, 240, 24);
    const std::optional<QRectF> letter = SidebarRowPainter::letterRect(row, file);
    EXPECT_EQ(letter ? std::optional(SidebarRowPainter::statusText(file)) : std::nullopt, given.letter);
    const std::optional<QRectF> mark = SidebarRowPainter::markRect(row, file, given.look);
    EXPECT_EQ(mark ? std::optional(SidebarRowPainter::markText(given.look)) : std::nullopt, given.mark);
    // The mark stands before the letter, never over it.
    if (letter && mark) {
        EXPECT_LE(mark->right(), letter->left());
    }
}

const SidebarRowPainter::FileLook plain{};
const SidebarRowPainter::FileLook fresh{.isNew = true};
const SidebarRowPainter::FileLook failing{.isNew = true, .hasErrors = true};

INSTANTIATE_TEST_SUITE_P(
    Cases, SidebarRowTips,
    testing::Values(
        RowTipCase{"Modified", FileStatus::modified, {}, plain, u"Modified"_s, {}},
        RowTipCase{"Deleted", FileStatus::deleted, {}, plain, u"Deleted"_s, {}},
        RowTipCase{
            "MovedFromItsOrigin", FileStatus::renamed, u"old/name.txt"_s, plain, u"Moved from old/name.txt"_s, {}},
        RowTipCase{"MovedFromElsewhere", FileStatus::renamed, {}, plain, u"Moved from elsewhere"_s, {}},
        RowTipCase{"NewChange", FileStatus::added, {}, fresh, u"Added"_s, u"Changed since you last had it open"_s},
        RowTipCase{"ErrorsWin", FileStatus::modified, {}, failing, u"Modified"_s, u"Syntax errors — see its tab"_s},
        RowTipCase{"UnchangedWithErrors", FileStatus::unchanged, {}, failing, {}, u"Syntax errors — see its tab"_s},
        RowTipCase{"IgnoredShowsNothing", FileStatus::ignored, {}, plain, {}, {}}),
    CaseName{});

TEST(SidebarRowIndent, LinesUpEveryKindOfLine)
{
    // A file row at depth 3 starts its content 54 from the edge, a naming
    // line at depth 2 at 40, a folder at the top at 12.
    EXPECT_EQ(SidebarRowPainter::indent(3), 54);
    EXPECT_EQ(SidebarRowPainter::indent(2), 40);
    EXPECT_EQ(SidebarRowPainter::indent(0), 12);
    EXPECT_EQ(SidebarRowPainter::nameLeft(0), 12 + 10 + 6 + 14 + 6);
}

} // namespace

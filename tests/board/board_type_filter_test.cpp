/*
 * Tests the board's type filter as a button that makes a menu: choosing an entry writes the
 * window's category, and the tick, texts and width of the filter follow from that stored choice.
 */
#include "project/project_screen_fixture.h"

#include "board/board_type_filter.h"

#include <QMenu>
#include <QTest>

#include <memory>

namespace {

class BoardTypeFilterTest : public ProjectScreenTest {
protected:
    static QStringList titles(QMenu& menu)
    {
        QStringList out;
        // Separators become "-" and keep their place, so positions in this list match positions in
        // actions().
        for (const QAction* action : menu.actions())
            out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    }
};

TEST_F(BoardTypeFilterTest, TheMenuTicksTheChoiceAndWritesTheWindowsCategory)
{
    Category* web = makeCategory(QStringLiteral("Web"));
    Category* print = makeCategory(QStringLiteral("Print"));
    BoardTypeFilter filter(state, &host);
    filter.setCategories({web, print});

    // The test owns the menu that makeMenu returns and has to delete it.
    std::unique_ptr<QMenu> menu(filter.makeMenu());
    EXPECT_EQ(titles(*menu), (QStringList{"All Types  ✓", "-", "Web", "Print"}));
    EXPECT_EQ(filter.toolTip(), QStringLiteral("Show only one type of project"));
    const int plainWidth = filter.sizeHint().width();

    // Print is at index 3, because the separator takes index 1.
    menu->actions()[3]->trigger();
    EXPECT_EQ(state.place().boardCategoryID(), print->id());
    // The tick is part of the entry's text, so a new menu is made to see the new choice.
    menu.reset(filter.makeMenu());
    EXPECT_EQ(titles(*menu), (QStringList{"All Types", "-", "Web", "Print  ✓"}));
    EXPECT_EQ(filter.accessibleName(), QStringLiteral("Showing only Print"));
    EXPECT_EQ(filter.toolTip(), QStringLiteral("Showing only Print projects — choose All Types to see every one"));
    EXPECT_GT(filter.sizeHint().width(), plainWidth) << "the name stands beside the glyph";

    menu->actions()[0]->trigger();
    EXPECT_EQ(state.place().boardCategoryID(), std::nullopt);
    EXPECT_EQ(filter.chosen(), nullptr);

    // A remembered category that is gone chooses nothing.
    state.place().setBoardCategoryID(QUuid::createUuid());
    EXPECT_EQ(filter.chosen(), nullptr);
    menu.reset(filter.makeMenu());
    EXPECT_EQ(titles(*menu).first(), QStringLiteral("All Types  ✓"));
}

} // namespace

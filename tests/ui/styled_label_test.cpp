#include "ui/look_scope.h"
#include "support/ink_columns.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(StyledLabelTest, ACutLabelGivesWayInARowWithoutRunningUnderTheNext)
{
    QWidget row;
    LookScope::set(&row, Look{});
    auto* layout = new QHBoxLayout(&row);
    auto* name = new StyledLabel(QStringLiteral("A project name far too long for its row"), GSFont::title,
                                 StyledLabel::role(&Palette::ink));
    name->setElide(Qt::ElideRight);
    name->setMinimumWidth(60);
    auto* tag = new StyledLabel(QStringLiteral("SOFTWARE"), GSFont::label, StyledLabel::role(&Palette::dim));
    tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // As the project page's title line sets them: on a common bottom edge,
    // the free room after them.
    layout->addWidget(name, 0, Qt::AlignBottom);
    layout->addWidget(tag, 0, Qt::AlignBottom);
    layout->addStretch(1);
    row.show();
    for (int width : {1200, 240}) {
        row.resize(width, 60);
        layout->activate();
        EXPECT_GE(name->width(), 60) << width;
        EXPECT_GE(tag->x(), name->geometry().right()) << width;
    }
    // With room, the whole name shows.
    row.resize(1200, 60);
    layout->activate();
    EXPECT_GE(name->width(), name->sizeHint().width());
}

// A centred note that wraps centres each of its lines, the short last one
// too, as a note in the middle of an empty pane reads.
TEST(StyledLabelTest, AWrappedLabelAlignsEachLineAsItIsAligned)
{
    struct Case {
        const char* name;
        Qt::Alignment alignment;
        bool startsAtTheLeft;
    };
    for (const Case& each : {Case{"left", Qt::AlignLeft | Qt::AlignVCenter, true},
                             Case{"centred", Qt::AlignCenter, false}}) {
        SCOPED_TRACE(each.name);
        StyledLabel note(QStringLiteral("Nothing to read here, nothing has changed since the last commit, a"),
                         GSFont::body, StyledLabel::fixed(Qt::black));
        LookScope::set(&note, Look{});
        note.setWrapping(0);
        note.setAlignment(each.alignment);
        note.resize(240, note.heightForWidth(240));
        ASSERT_GE(note.height(), 2 * note.heightForWidth(100000));
        // The last line alone: a single letter.
        QImage picture = widgetPicture(note);
        const QImage last = picture.copy(0, note.height() - note.heightForWidth(100000), note.width(),
                                         note.heightForWidth(100000));
        const std::optional<std::pair<int, int>> ink = inkColumns(last);
        ASSERT_TRUE(ink.has_value());
        EXPECT_EQ(ink->first < 20, each.startsAtTheLeft) << ink->first;
    }
}

} // namespace

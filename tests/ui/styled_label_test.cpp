#include "ui/look_scope.h"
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

} // namespace

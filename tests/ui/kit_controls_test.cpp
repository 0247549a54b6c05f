#include "ui/accent_button.h"
#include "ui/edit_pencil.h"
#include "ui/hairline.h"
#include "ui/look_scope.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"
#include "ui/select_chip.h"
#include "ui/unseen_dot.h"
#include "ui/wordmark.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

void hover(QWidget& widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &leave);
    }
}

TEST(OutlineButton, ABadgeShowsOnlyForACountAboveZero)
{
    OutlineButton plain(QStringLiteral("Review"), GSFont::button, 10, 5, 6);
    const QSize titleOnly = plain.sizeHint();
    for (std::optional<qint64> badge : {std::optional<qint64>(0), std::optional<qint64>(-3)}) {
        OutlineButton button(QStringLiteral("Review"), GSFont::button, 10, 5, 6, badge);
        EXPECT_EQ(button.sizeHint(), titleOnly);
    }
    OutlineButton counted(QStringLiteral("Review"), GSFont::button, 10, 5, 6, 12);
    EXPECT_GT(counted.sizeHint().width(), titleOnly.width() + 8 + 12);
}

TEST(AccentButton, DisabledItDoesNotReactAndInsideADisabledContainerItStillLooksEnabled)
{
    QWidget container;
    auto* button = new AccentButton(QStringLiteral("Save"), GSFont::button, 12, 6, 6, &container);
    button->resize(button->sizeHint());
    QSignalSpy clicks(button, &KitButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);

    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_TRUE(button->testAttribute(Qt::WA_ForceDisabled));

    button->setEnabled(true);
    container.setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_FALSE(button->testAttribute(Qt::WA_ForceDisabled));
}

TEST(AccentButton, TextOnAccentIsWhiteInLightAndDeepTealInDark)
{
    EXPECT_EQ(onAccentInk(Theme::light), QColor(Qt::white));
    EXPECT_EQ(onAccentInk(Theme::dark), QColor(0, 31, 31));
}

TEST(QuietButton, TurnsSecondaryOrTheGivenColourUnderThePointer)
{
    QuietButton plain(QStringLiteral("Skip"), GSFont::buttonSmall);
    EXPECT_EQ(plain.titleColor(), Palette::darkTavrin().dim);
    hover(plain, true);
    EXPECT_EQ(plain.titleColor(), Palette::darkTavrin().ink2);
    hover(plain, false);
    EXPECT_EQ(plain.titleColor(), Palette::darkTavrin().dim);

    QuietButton danger(QStringLiteral("Delete"), GSFont::buttonSmall, Palette::darkTavrin().danger);
    hover(danger, true);
    EXPECT_EQ(danger.titleColor(), Palette::darkTavrin().danger);
}

TEST(SelectChip, AClickInTheMarginReportsAndTheChipNeverTogglesItself)
{
    SelectChip chip(QStringLiteral("WEB"), QColor(0xD98A5F), false);
    chip.resize(chip.sizeHint());
    QSignalSpy clicks(&chip, &KitButton::clicked);
    QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(2, chip.height() / 2));
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_FALSE(chip.isSelected());
}

TEST(TextScaleInControls, TextGrowsButPaddingGlyphsAndLinesDoNot)
{
    QWidget small;
    QWidget large;
    LookScope::set(&small, Look{Palette::darkTavrin(), Theme::dark, 0.8});
    LookScope::set(&large, Look{Palette::darkTavrin(), Theme::dark, 1.6});
    const auto build = [](QWidget* host) {
        return std::tuple{new OutlineButton(QStringLiteral("Review"), GSFont::button, 10, 5, 6, 3, host),
                          new SelectChip(QStringLiteral("WEB"), QColor(0xD98A5F), true, host),
                          new Wordmark(host), new EditPencil(10, host), new UnseenDot(6, host)};
    };
    const auto [outlineSmall, chipSmall, wordSmall, pencilSmall, dotSmall] = build(&small);
    const auto [outlineLarge, chipLarge, wordLarge, pencilLarge, dotLarge] = build(&large);

    // Padding stays (10 each side, the badge's 8 gap and 6 each side): the
    // growth is all in the text.
    const int outlineTextSmall = outlineSmall->sizeHint().width() - 40;
    const int outlineTextLarge = outlineLarge->sizeHint().width() - 40;
    EXPECT_NEAR(double(outlineTextLarge) / outlineTextSmall, 2.0, 0.2);
    EXPECT_GT(chipLarge->sizeHint().height(), chipSmall->sizeHint().height());
    EXPECT_NEAR(double(wordLarge->sizeHint().width()) / wordSmall->sizeHint().width(), 2.0, 0.15);
    EXPECT_EQ(pencilSmall->size(), QSize(24, 24));
    EXPECT_EQ(pencilLarge->size(), QSize(24, 24));
    EXPECT_DOUBLE_EQ(dotSmall->diameter(), 4.8);
    EXPECT_DOUBLE_EQ(dotLarge->diameter(), 9.6);
}

TEST(UnseenDot, GrowsWithTheTextScaleAndSaysWhatItMarks)
{
    QWidget host;
    auto* dot = new UnseenDot(6, &host);
    EXPECT_DOUBLE_EQ(dot->diameter(), 6);
    LookScope::set(&host, Look{Palette::darkTavrin(), Theme::dark, 1.25});
    EXPECT_DOUBLE_EQ(dot->diameter(), 7.5);
    EXPECT_EQ(dot->toolTip(), "Added since you last opened this");
}

TEST(Hairline, IsOnePixelAcrossAndAsLongAsOffered)
{
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* rule = new Hairline(true);
    layout->addWidget(rule);
    layout->addStretch();
    column.resize(300, 100);
    column.show();
    EXPECT_EQ(rule->size(), QSize(300, 1));

    QWidget row;
    auto* rowLayout = new QHBoxLayout(&row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* divider = new Hairline(false);
    rowLayout->addWidget(divider);
    rowLayout->addStretch();
    row.resize(200, 40);
    row.show();
    EXPECT_EQ(divider->size(), QSize(1, 40));
}

TEST(Wordmark, KeepsItsFullWidthInANarrowContainer)
{
    QWidget narrow;
    auto* layout = new QHBoxLayout(&narrow);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* mark = new Wordmark;
    layout->addWidget(mark);
    narrow.resize(40, 60);
    narrow.show();
    EXPECT_EQ(mark->width(), mark->sizeHint().width());
    EXPECT_GT(mark->width(), 40);
}

TEST(EditPencil, SaysEditAndTakesClicksOverTheWholeSquare)
{
    EditPencil pencil(10);
    QSignalSpy clicks(&pencil, &KitButton::clicked);
    QTest::mouseClick(&pencil, Qt::LeftButton, {}, QPoint(1, 22));
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(pencil.toolTip(), "Edit");
}

TEST(LookScope, TheNearestSettingWinsAndAChangeReachesEveryWidgetInside)
{
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* chip = new SelectChip(QStringLiteral("A"), Qt::red, false, panel);
    EXPECT_EQ(LookScope::of(chip), Look{});

    const Look light{Palette::lightGraphite(), Theme::light, 1.2};
    LookScope::set(&window, light);
    EXPECT_EQ(chip->look(), light);

    const Look panelLook{Palette::darkGraphite(), Theme::dark, 1.0};
    LookScope::set(panel, panelLook);
    EXPECT_EQ(chip->look(), panelLook);
    EXPECT_EQ(LookScope::of(&window), light);
}

} // namespace

#include "ui/accent_button.h"
#include "ui/edit_pencil.h"
#include "ui/hairline.h"
#include "ui/look_scope.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"
#include "ui/select_chip.h"
#include "ui/unseen_dot.h"
#include "ui/wordmark.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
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
    SelectChip chip(QStringLiteral("WEB"), QColor(0xD98A5F), SelectChip::State::unselected);
    chip.resize(chip.sizeHint());
    QSignalSpy clicks(&chip, &KitButton::clicked);
    QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(2, chip.height() / 2));
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_FALSE(chip.isSelected());
}

// Tab reaches every kit button while a click leaves the keyboard where it
// was; Space and Return (of either kind) click the button that has it, and the
// kit draws its ring, apart from an accent fill too, in both looks.
TEST(KitButton, TabReachesItSpaceAndReturnClickItAndItsRingShowsInBothLooks)
{
    for (const Look& look : {Look{Palette::darkTavrin(), Theme::dark, 1.0},
                             Look{Palette::lightTavrin(), Theme::light, 1.6}}) {
        SCOPED_TRACE(look.theme == Theme::dark ? "dark" : "light");
        QWidget window;
        LookScope::set(&window, look);
        auto* layout = new QHBoxLayout(&window);
        auto* field = new QLineEdit(&window);
        auto* quiet = new QuietButton(QStringLiteral("Skip"), GSFont::button);
        auto* accent = new AccentButton(QStringLiteral("Save"), GSFont::button, 12, 6, 6);
        auto* chip = new SelectChip(QStringLiteral("WEB"), QColor(0xD98A5F), SelectChip::State::unselected);
        for (QWidget* widget : std::initializer_list<QWidget*>{field, quiet, accent, chip})
            layout->addWidget(widget);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();

        // A window opening with a button first in line gives it the keyboard
        // but shows no ring until Tab comes to it.
        QWidget lone;
        LookScope::set(&lone, look);
        auto* first = new QuietButton(QStringLiteral("Skip"), GSFont::button, std::nullopt, &lone);
        lone.show();
        lone.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&lone));
        EXPECT_TRUE(first->hasFocus());
        EXPECT_EQ(first->focusRing(), nullptr);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();

        QSignalSpy chipClicks(chip, &KitButton::clicked);
        QTest::mouseClick(chip, Qt::LeftButton);
        EXPECT_EQ(chipClicks.size(), 1);
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(chip->focusRing(), nullptr);

        // Where the ring is drawn: the accent at the edge, the ground inside.
        const auto ringAt = [&window, &look](QWidget* button) {
            const QImage shot = window.grab().toImage();
            // The ring stands three pixels outside the button.
            const QPoint edge = button->mapTo(&window, QPoint(-3, button->height() / 2));
            // Smoothing may blend in a trace of what lies under the ring.
            const auto near = [](const QColor& a, const QColor& b) {
                return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                 std::abs(a.blue() - b.blue())}) <= 24;
            };
            return near(shot.pixelColor(edge), look.palette.accent) &&
                   near(shot.pixelColor(edge + QPoint(2, 0)), look.palette.bg);
        };
        QTest::keyClick(field, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), quiet);
        EXPECT_NE(quiet->focusRing(), nullptr);
        EXPECT_TRUE(ringAt(quiet));
        QTest::keyClick(quiet, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), accent);
        EXPECT_EQ(quiet->focusRing(), nullptr);
        EXPECT_FALSE(ringAt(quiet));
        EXPECT_TRUE(ringAt(accent));
        QTest::keyClick(accent, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), chip);

        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            bool clicks;
        } keys[] = {
            {Qt::Key_Space, Qt::NoModifier, true},
            {Qt::Key_Return, Qt::NoModifier, true},
            {Qt::Key_Enter, Qt::KeypadModifier, true},
            {Qt::Key_Space, Qt::ShiftModifier, false},
            {Qt::Key_A, Qt::NoModifier, false},
        };
        for (const auto& k : keys) {
            const qsizetype before = chipClicks.size();
            QTest::keyClick(chip, k.key, k.modifiers);
            EXPECT_EQ(chipClicks.size() - before, k.clicks ? 1 : 0) << QKeySequence(k.key | k.modifiers).toString().toStdString();
        }
        // A key held down clicks once, not once per repeat.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        const qsizetype before = chipClicks.size();
        QCoreApplication::sendEvent(chip, &repeat);
        EXPECT_EQ(chipClicks.size(), before);
    }
}

TEST(TextScaleInControls, TextGrowsButPaddingGlyphsAndLinesDoNot)
{
    QWidget small;
    QWidget large;
    LookScope::set(&small, Look{Palette::darkTavrin(), Theme::dark, 0.8});
    LookScope::set(&large, Look{Palette::darkTavrin(), Theme::dark, 1.6});
    const auto build = [](QWidget* host) {
        return std::tuple{new OutlineButton(QStringLiteral("Review"), GSFont::button, 10, 5, 6, 3, host),
                          new SelectChip(QStringLiteral("WEB"), QColor(0xD98A5F), SelectChip::State::selected, host),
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
    auto* rule = new Hairline(Qt::Horizontal);
    layout->addWidget(rule);
    layout->addStretch();
    column.resize(300, 100);
    column.show();
    EXPECT_EQ(rule->size(), QSize(300, 1));

    QWidget row;
    auto* rowLayout = new QHBoxLayout(&row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* divider = new Hairline(Qt::Vertical);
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
    auto* chip = new SelectChip(QStringLiteral("A"), Qt::red, SelectChip::State::unselected, panel);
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

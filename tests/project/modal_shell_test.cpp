/*
 * Checks the frame shared by the modals and the back button: what dismisses a modal, how sizes
 * follow the text scale, and what happens to a body that is too tall. Most of the modal tests get
 * their shell from makeShell, which puts it on a host of fixed size and counts dismissals. Sizes
 * are changed by setting a new look on the host, which the widgets below it pick up.
 */
#include "screenkit/back_button.h"
#include "ui/look_scope.h"
#include "ui/modal_field.h"
#include "ui/modal_shell.h"
#include "ui/styled_label.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A window-sized host with a look, as the bench window's modal layer gives.
class ModalShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.resize(1200, 800);
        LookScope::set(&host, Look{Palette::darkTavrin(), Theme::dark, 1.0});
    }

    // The dismissal callback just counts and closes nothing, so a single shell can be dismissed
    // several times in one test. Running the events at the end gives the card its geometry, which
    // the clicks and width checks need.
    ModalShell* makeShell(const QString& title = QStringLiteral("connect a repository"), double width = 560)
    {
        auto* shell = new ModalShell(
            title, width, [this] { ++dismissals; }, &host);
        body = new QLineEdit(shell);
        shell->setContent(body);
        host.show();
        shell->show();
        QCoreApplication::processEvents();
        return shell;
    }

    QWidget host;
    // Null until makeShell has run, then the content of the latest shell.
    QLineEdit* body = nullptr;
    int dismissals = 0;
};

TEST_F(ModalShellTest, TheBackdropTheCloseControlAndEscapeEachDismissOnceAndTheCardDoesNot)
{
    ModalShell* shell = makeShell();
    EXPECT_EQ(shell->geometry(), host.rect());

    QWidget* card = shell->card();
    // Two pixels above the bottom edge is still on the card but below the body, so the click tests
    // the card itself.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 2));
    QTest::mouseClick(body, Qt::LeftButton);
    EXPECT_EQ(dismissals, 0);

    // A card 560 wide centred in 1200 starts at x = 320, so (5, 5) is well out on the backdrop.
    QTest::mouseClick(shell, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dismissals, 1);

    auto* close = shell->findChild<QWidget*>(QStringLiteral("modalClose"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(dismissals, 2);

    // Escape typed into the body reaches the frame.
    body->setFocus();
    // A line edit leaves Escape unhandled, so the key event passes on to its parents.
    QTest::keyClick(body, Qt::Key_Escape);
    EXPECT_EQ(dismissals, 3);
}

TEST_F(ModalShellTest, TheCardIsItsWidthTimesTheTextScaleAndCentred)
{
    ModalShell* shell = makeShell();
    EXPECT_EQ(shell->card()->width(), 560);
    LookScope::set(&host, Look{Palette::darkTavrin(), Theme::dark, 1.25});
    // The card gets its new width when the layout runs again, so events are processed first: 560
    // at 1.25 gives 700.
    QCoreApplication::processEvents();
    EXPECT_EQ(shell->card()->width(), 700);
    EXPECT_EQ(shell->card()->geometry().center().x(), host.rect().center().x());

    // The title grows with the scale; the close control does not.
    auto* close = shell->findChild<QWidget*>(QStringLiteral("modalClose"));
    auto* title = shell->findChild<StyledLabel*>(QStringLiteral("modalTitle"));
    // Measured at 1.25 and compared after going back to 1.0. No events run in between, so the size
    // hints must follow the look at once.
    const QSize closeAtLarge = close->sizeHint();
    const int titleAtLarge = title->sizeHint().height();
    LookScope::set(&host, Look{Palette::darkTavrin(), Theme::dark, 1.0});
    EXPECT_EQ(close->sizeHint(), closeAtLarge);
    EXPECT_GT(titleAtLarge, title->sizeHint().height());
}

TEST_F(ModalShellTest, TitlesShowInCapitalsAndFieldLabelsAsGiven)
{
    ModalShell* shell = makeShell(QStringLiteral("open a change"));
    EXPECT_EQ(shell->findChild<StyledLabel*>(QStringLiteral("modalTitle"))->text(), QStringLiteral("OPEN A CHANGE"));
    ModalField field(QStringLiteral("From here"), new QLineEdit);
    EXPECT_EQ(field.label(), QStringLiteral("From here"));
}

TEST_F(ModalShellTest, ABodyTallerThanTheWindowScrollsInsideACardThatFits)
{
    auto* shell = new ModalShell(
        QStringLiteral("tall"), 560, [] {}, &host);
    auto* tall = new QWidget;
    // The host is 800 high, so the card may take at most 752. A body of 2000 cannot fit, and the
    // scroll bar must have somewhere to go.
    tall->setMinimumHeight(2000);
    shell->setContent(tall);
    host.show();
    shell->show();
    QCoreApplication::processEvents();
    EXPECT_LE(shell->card()->height(), host.height() - 48);
    auto* body = shell->findChild<QAbstractScrollArea*>(QStringLiteral("modalBody"));
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->verticalScrollBar()->maximum(), 0);
}

TEST(BackButtonTest, TheFrameAndArrowGrowTogetherAndTheTooltipNamesTheDestination)
{
    QWidget host;
    // With no look set, the button has its sizes for scale 1. At 1.5 the frame goes from 34 by 32
    // to 51 by 48, and the expected arrow size of 27 is 18 times 1.5.
    BackButton button(QStringLiteral("list"), &host);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Back to the list"));
    EXPECT_EQ(button.sizeHint(), QSize(34, 32));
    LookScope::set(&host, Look{Palette::darkTavrin(), Theme::dark, 1.5});
    EXPECT_EQ(button.sizeHint(), QSize(51, 48));
    EXPECT_DOUBLE_EQ(button.glyphSize(), 27);

    // An empty destination gets no wording of its own: the tooltip keeps its opening words and the
    // space after them.
    button.setDestination(QString());
    EXPECT_EQ(button.toolTip(), QStringLiteral("Back to the "));

    int clicks = 0;
    QObject::connect(&button, &BackButton::clicked, &host, [&clicks] { ++clicks; });
    host.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

} // namespace

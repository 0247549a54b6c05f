/*
 * Builds the gate's rows and buttons on their own, with no gate screen around them, and checks the
 * text, colours, tooltips and signals they give for fixed inputs. Tables of cases drive the larger
 * tests, and their expected colours are taken from one dark palette. Static lookups such as a
 * file's tag or a link's target are checked straight from data, while clicks and hover go through
 * real widget events. No state passes from one test to the next.
 */
#include "gate/checklist_row.h"
#include "gate/file_row.h"
#include "gate/mark_read_button.h"
#include "gate/note_row.h"
#include "gate/preview_link.h"
#include "gate/row_remove_button.h"

#include "ui/look_scope.h"
#include "ui/status_colors.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// No look is set on a widget in these tests, so FileRow has to fall back to this palette by itself
// for its mark colours to match.
const Palette& rowsPalette = Palette::darkTavrin();

// Takes the colour by value, so the shared palette entry keeps its own alpha. The comparison is
// exact: a row that fades by another amount than 0.55 fails.
QColor rowsFaded(QColor colour)
{
    colour.setAlphaF(0.55f);
    return colour;
}

TEST(FileRow, ReadMarkSaysWhetherTheReadIsNewOrCarriedOver)
{
    struct Case {
        const char* name;
        bool isRead;
        bool wasReadBefore;
        std::optional<QString> priorHead;
        // Empty when the head of the earlier read is not known; the tooltip then says "the last
        // head" in place of a commit.
        QString mark;
        QColor colour;
        QString tooltip;
    };
    // The tick shows when either flag is set, and the colour tells the cases apart: faded accent
    // for both, full accent for read now, dim for read before. The tooltip needs both flags, so
    // "read before only" expects none although it has a prior head.
    const QList<Case> cases = {
        {"read now and before", true, true, u"abc1234"_s, u"\u2713"_s, rowsFaded(rowsPalette.accent),
         u"Read at abc1234, and unchanged since, so the read carried over."_s},
        {"carried from an unknown head", true, true, std::nullopt, u"\u2713"_s, rowsFaded(rowsPalette.accent),
         u"Read at the last head, and unchanged since, so the read carried over."_s},
        {"read now only", true, false, std::nullopt, u"\u2713"_s, rowsPalette.accent, QString()},
        {"read before only", false, true, u"abc1234"_s, u"\u2713"_s, rowsPalette.dim, QString()},
        {"unread", false, false, std::nullopt, u"\u00b7"_s, rowsPalette.dim, QString()},
    };
    for (const Case& c : cases) {
        const FileRow row({.file = {.id = u"k"_s, .path = u"src/app/view.c"_s},
                           .isRead = c.isRead,
                           .wasReadBefore = c.wasReadBefore,
                           .priorHead = c.priorHead});
        EXPECT_EQ(row.readMark(), c.mark) << c.name;
        EXPECT_EQ(row.readMarkColor(), c.colour) << c.name;
        EXPECT_EQ(row.toolTip(), c.tooltip) << c.name;
    }
}

TEST(FileRow, TagsFilesWhoseDiffCannotBeShown)
{
    // The last two cases differ only in looksBinary: a missing textual diff reads BINARY with the
    // flag and NO DIFF without it. A file with a patch gets an empty tag.
    const QList<std::pair<GateFile, QString>> cases = {
        {{.availability = ChangedFile::Patch{u"@@ -1 +1 @@"_s}}, QString()},
        {{.availability = ChangedFile::TooLarge{3, 0}}, u"TOO LARGE"_s},
        {{.availability = ChangedFile::NoTextualDiff{}, .looksBinary = true}, u"BINARY"_s},
        {{.availability = ChangedFile::NoTextualDiff{}}, u"NO DIFF"_s},
    };
    for (const auto& [file, tag] : cases)
        EXPECT_EQ(FileRow::tag(file), tag) << tag.toStdString();
}

TEST(MarkReadButton, OffersTheMarkOnlyWhileUnread)
{
    MarkReadButton unread(MarkReadButton::Reading::unread);
    EXPECT_TRUE(unread.isEnabled());
    EXPECT_EQ(unread.word(), u"MARK READ"_s);
    EXPECT_EQ(unread.toolTip(), u"Mark this file read and move to the next"_s);
    const MarkReadButton read(MarkReadButton::Reading::read);
    EXPECT_FALSE(read.isEnabled());
    EXPECT_EQ(read.word(), u"READ"_s);
    EXPECT_EQ(read.toolTip(), u"Already read"_s);
    // Without the key hint the read button is narrower.
    EXPECT_LT(read.sizeHint().width(), unread.sizeHint().width());
}

TEST(PreviewLink, OpensThePreviewOnceDeployedElseTheLog)
{
    // The two addresses have different hosts, so the host named in a tooltip shows which one was
    // picked.
    const QUrl site(u"https://pr-12.preview.example.com/app"_s);
    const QUrl log(u"https://ci.example.com/runs/7"_s);
    struct Case {
        const char* name;
        PreviewLink::Deployment deployment;
        QString label;
        // Empty means there is nothing to open: the link must be disabled and a click must emit
        // nothing.
        std::optional<QUrl> target;
        QString tooltip;
        QColor resting;
        QColor hovered;
    };
    const Theme theme = Theme::dark;
    // The site wins only once the deployment has passed. Otherwise the log comes first, even for a
    // failed deployment that has a site, and the site stands in when there is no log, as in
    // "queued". With neither address the tooltip falls back to the deployment's name. Hover
    // changes the tint of a link that has a target, except for a failed one, which stays red.
    const QList<Case> cases = {
        {"deployed",
         {u"preview"_s, CIState::passed, site, log},
         u"Open preview"_s,
         site,
         u"pr-12.preview.example.com"_s,
         rowsPalette.accent,
         rowsPalette.ink},
        {"deployed without an address",
         {u"preview"_s, CIState::passed, std::nullopt, log},
         u"Preview deployed"_s,
         log,
         u"The build log, on ci.example.com"_s,
         rowsPalette.dim,
         rowsPalette.ink2},
        {"building without addresses",
         {u"preview-12"_s, CIState::running, std::nullopt, std::nullopt},
         u"Preview building"_s,
         std::nullopt,
         u"preview-12"_s,
         rowsPalette.dim,
         rowsPalette.dim},
        {"failed",
         {u"preview"_s, CIState::failed, site, log},
         u"Preview failed"_s,
         log,
         u"The build log, on ci.example.com"_s,
         themeRed(theme),
         themeRed(theme)},
        {"queued",
         {u"preview"_s, CIState::waiting, site, std::nullopt},
         u"Preview building"_s,
         site,
         u"The build log, on pr-12.preview.example.com"_s,
         rowsPalette.dim,
         rowsPalette.ink2},
    };
    for (const Case& c : cases) {
        PreviewLink link(c.deployment);
        EXPECT_EQ(PreviewLink::label(c.deployment), c.label) << c.name;
        EXPECT_EQ(PreviewLink::target(c.deployment), c.target) << c.name;
        EXPECT_EQ(link.toolTip(), c.tooltip) << c.name;
        EXPECT_EQ(link.isEnabled(), c.target.has_value()) << c.name;
        EXPECT_EQ(PreviewLink::tint(c.deployment, PreviewLink::Pointer::away, theme, rowsPalette), c.resting) << c.name;
        EXPECT_EQ(PreviewLink::tint(c.deployment, PreviewLink::Pointer::over, theme, rowsPalette), c.hovered) << c.name;
        QSignalSpy opened(&link, &PreviewLink::openRequested);
        // The link is never shown or laid out, so it needs a size first: mouseClick aims at the
        // widget's centre.
        link.resize(link.sizeHint());
        QTest::mouseClick(&link, Qt::LeftButton);
        EXPECT_EQ(opened.size(), c.target ? 1 : 0) << c.name;
        // A failed EXPECT does not end the test, so this guard keeps front() off an empty spy.
        if (c.target && !opened.isEmpty()) {
            EXPECT_EQ(opened.front().front().toUrl(), *c.target) << c.name;
        }
    }
}

TEST(NoteRow, ShowsTheShortPlaceAndTheFullOneAsTooltip)
{
    // The short place keeps the last folder and the file name, so src/app/view.c becomes
    // app/view.c; a line number, when there is one, follows in both forms.
    const QList<std::tuple<std::optional<qint64>, QString, QString>> cases = {
        {std::nullopt, u"app/view.c"_s, u"src/app/view.c"_s},
        {12, u"app/view.c:12"_s, u"src/app/view.c:12"_s},
    };
    for (const auto& [line, place, tooltip] : cases) {
        const NoteRow row(GateNote{.path = u"src/app/view.c"_s, .line = line, .text = u"Why?"_s});
        EXPECT_EQ(row.shortPlace(), place);
        EXPECT_EQ(row.itemButton()->toolTip(), tooltip);
        EXPECT_EQ(row.removeButton()->toolTip(), u"Remove this note"_s);
    }
}

// Both rows: a click on the item is its action, a click on the "×" removes
// it, and the "×" shows only while the pointer is over the row.
TEST(RemovableRow, ItemAndRemoveClicksAndTheRemoveMarkOnHover)
{
    NoteRow note(GateNote{.path = u"a.c"_s, .text = u"x"_s});
    ChecklistRow check(u"Tests pass"_s, ChecklistRow::Tick::ticked);
    EXPECT_EQ(check.removeButton()->toolTip(), u"Remove this check from the repo's list"_s);
    QSignalSpy selected(&note, &NoteRow::selected);
    QSignalSpy toggled(&check, &ChecklistRow::toggled);
    // Pairs each row with the spy on its own action signal, so one loop can check both kinds
    // through RemovableRow.
    const QList<std::pair<RemovableRow*, QSignalSpy*>> rows = {{&note, &selected}, {&check, &toggled}};
    for (const auto& [row, acted] : rows) {
        QSignalSpy removed(row, &RemovableRow::removed);
        row->resize(300, row->sizeHint().height());
        row->show();
        QTest::mouseClick(row->itemButton(), Qt::LeftButton);
        QTest::mouseClick(row->removeButton(), Qt::LeftButton);
        // Two clicks were sent, one to each button. Exactly one of each signal shows that removing
        // does not also select or toggle, and the other way round.
        EXPECT_EQ(acted->size(), 1);
        EXPECT_EQ(removed.size(), 1);

        // No enter event has been sent yet, so the remove click above had to count without a
        // hover, and the clicks must not have revealed the mark.
        EXPECT_FALSE(row->removeButton()->isShown());
        // Sent straight to the row, so the result does not hang on where the real pointer is.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(row, &enter);
        EXPECT_TRUE(row->removeButton()->isShown());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(row, &leave);
        EXPECT_FALSE(row->removeButton()->isShown());
    }
}

} // namespace

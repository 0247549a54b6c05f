/*
 * Checks that words from outside reach the reader exactly as typed, and are not drawn as markup,
 * in a question box, a banner and a tooltip. Each test passes a string full of tags through the
 * app's own code, finds the QLabel that Qt or the app draws it with, and compares what a reader
 * would see with the original. The comparison is on the drawn text, so the code may either set
 * plain text or escape the tags.
 */
#include "ui/outside_text.h"

#include "app/alert_question.h"
#include "app/app_wide.h"
#include "app/tavrin_scene_root.h"
#include "bench/store_banners.h"
#include "platform/defaults.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Words from outside that would draw bold text, a picture and a link if read
// as markup.
const QString markup = u"<b>x</b> <img src=\"https://example.com/p.png\"><a href=\"https://x\">y</a>"_s;

// What a label draws, as the text a reader sees.
QString shownText(const QLabel& label)
{
    // Follows QLabel's own rule: under AutoText it guesses from the text whether to read it as
    // rich text.
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich)
        return label.text();
    // Rendering drops the tags, so a label that treats "<b>x</b>" as markup gives just "x" and no
    // longer matches what was typed.
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

// Runs `open`, which shows a modal message box, and reads what the box's two
// labels draw before cancelling it.
QStringList boxTexts(const std::function<void()>& open)
{
    QStringList texts;
    // Queued before the box opens, because open() blocks in the box's own event loop and the timer
    // fires inside that loop.
    QTimer::singleShot(0, qApp, [&texts] {
        QMessageBox* box = nullptr;
        waitUntil([&box] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); });
        if (!box)
            return;
        // These are the object names Qt gives a message box's question and details labels. The
        // order read here is the order in which callers list the texts they expect.
        for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"})
            if (const auto* label = box->findChild<QLabel*>(QString::fromLatin1(name)); label && label->isVisible())
                texts.append(shownText(*label));
        // Ends the box's event loop, so that open() can return.
        box->reject();
    });
    open();
    return texts;
}

TEST(OutsideText, TheSharedQuestionShowsOutsideWordsAsTyped)
{
    // Its question and its details, as when it names a branch or a file.
    const QStringList typed = {u"Switch to "_s + markup + u"?"_s, u"Files under "_s + markup};
    EXPECT_EQ(boxTexts([&typed] {
                  AlertQuestion::ask(nullptr, typed[0], typed[1], {{u"OK"_s, QMessageBox::AcceptRole}}, 0);
              }),
              typed);
}

TEST(OutsideText, TheAgentProblemBannerShowsTheReasonAsTyped)
{
    // Keeps the settings in a temporary folder, away from those of the person running the tests.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(u"settings.ini"_s)};
    AppWide wide{defaults};
    StoreBanners banners(wide);
    banners.showAgentProblem(markup);
    const auto* banner = banners.findChild<QLabel*>(u"agentProblem"_s);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(shownText(*banner), markup);
}

TEST(OutsideText, AWindowsTooltipsShowOutsideWordsAsTyped)
{
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(u"settings.ini"_s)};
    AppWide wide{defaults};
    QWidget window;
    // The tips below are set raw on a plain QWidget, which Qt by itself would draw as rich text.
    // The scene root has to be in place before the first tooltip event.
    new TavrinSceneRoot(window, wide);
    auto* named = new QWidget(&window);
    named->setGeometry(10, 10, 100, 30);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return named->isVisible(); }));

    // The second tip has no markup, to show that ordinary words come through unchanged too.
    const QStringList tips = {markup, u"Plain words \u2014 as before"_s};
    for (const QString& typed : tips) {
        SCOPED_TRACE(typed.toStdString());
        named->setToolTip(typed);
        // Sent directly in place of hovering, so the test depends on neither the mouse pointer nor
        // the tooltip delay.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), named->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(named, &help);
        const QLabel* tip = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Qt shows a tooltip in a top-level label of its own, which can only be found by its
            // object name.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == u"qtooltip_label"_s && top->isVisible())
                    tip = qobject_cast<QLabel*>(top);
            return tip != nullptr;
        }));
        EXPECT_EQ(shownText(*tip), typed);
        QToolTip::hideText();
    }
}

} // namespace

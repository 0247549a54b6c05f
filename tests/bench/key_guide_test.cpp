#include "app/app_wide.h"
#include "app/tavrin_scene_root.h"
#include "bench/bench_screens.h"
#include "bench/key_guide.h"
#include "bench/key_guide_view.h"
#include "platform/defaults.h"
#include "support/wait_until.h"
#include "ui/command_keys.h"
#include "ui/styled_label.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(KeyGuide, ListsThreeSectionsWithTheirRowsInOrder)
{
    const QList<KeyGuide::Section>& sections = KeyGuide::sections();
    ASSERT_EQ(sections.size(), 3);
    const std::pair<QString, qsizetype> expected[] = {{"Anywhere", 9}, {"Code", 14}, {"Finding text in a file", 4}};
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(sections[i].title, expected[i].first);
        EXPECT_EQ(sections[i].rows.size(), expected[i].second) << sections[i].title.toStdString();
        QSet<QString> keys;
        for (const KeyGuide::Row& row : sections[i].rows) {
            EXPECT_FALSE(keys.contains(row.keys)) << row.keys.toStdString();
            keys.insert(row.keys);
            // Keys are named as this desktop names them.
            EXPECT_FALSE(row.keys.contains(QRegularExpression(QStringLiteral("[\u2303\u2325\u21E7\u2318\u21E5]"))))
                << row.keys.toStdString();
        }
    }
    EXPECT_EQ(sections[0].rows[3].keys, QStringLiteral("Ctrl+O"));
    EXPECT_EQ(sections[0].rows[6].keys, QStringLiteral("Ctrl++  Ctrl+\u2212  Ctrl+0"));
    EXPECT_EQ(sections[1].rows[0].keys, QStringLiteral("Alt+\u2191  Alt+\u2193"));
    EXPECT_EQ(sections[1].rows[1].keys, QStringLiteral("Alt+\u2190  Alt+\u2192"));
    EXPECT_EQ(sections[1].rows[6].keys, QStringLiteral("Ctrl+Shift+W"));
    EXPECT_EQ(&KeyGuide::sections(), &sections);
}

// The default desktop's window manager takes these before any window sees
// them: Ctrl+Alt with an arrow switches workspaces, with Shift as well it
// moves the window there. A guide that lists one names a key that does
// nothing.
TEST(KeyGuide, NamesNoKeyTheDesktopTakes)
{
    QSet<int> taken;
    for (const Qt::Key arrow : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down})
        for (const Qt::KeyboardModifiers held : {Qt::ControlModifier | Qt::AltModifier,
                                                 Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier})
            taken.insert(QKeyCombination(held, arrow).toCombined());
    for (const CommandKeys::GuideSection& section : CommandKeys::guide())
        for (const CommandKeys::GuideRow& row : section.rows)
            for (const CommandKeys::Command command : row.commands)
                EXPECT_FALSE(taken.contains(CommandKeys::keys(command)[0].toCombined()))
                    << CommandKeys::printed(CommandKeys::keys(command)).toStdString();
}

class KeyGuideViewTest : public testing::Test {
protected:
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
};

TEST_F(KeyGuideViewTest, OpeningTwiceLeavesOneWindow)
{
    KeyGuideView* first = KeyGuideView::open(wide);
    KeyGuideView* second = KeyGuideView::open(wide);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Keys"));
    qsizetype guides = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        guides += qobject_cast<KeyGuideView*>(window) != nullptr && window->isVisible();
    EXPECT_EQ(guides, 1);
    first->close();
}

TEST_F(KeyGuideViewTest, TheCloseKeyClosesTheWindow)
{
    // A guide closed by an earlier test is gone first, so this one is new.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QPointer<KeyGuideView> guide = KeyGuideView::open(wide);
    ASSERT_TRUE(QTest::qWaitForWindowActive(guide));
    QTest::keyClick(guide, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return guide.isNull(); })) << "Ctrl+W left the key guide open";
}

TEST_F(KeyGuideViewTest, ShowsTitlesUpperCasedAndWrapsLongDescriptionsInANarrowWindow)
{
    KeyGuideView view;
    view.resize(360, 640);
    view.show();
    QStringList texts;
    StyledLabel* longest = nullptr;
    for (StyledLabel* label : view.findChildren<StyledLabel*>()) {
        texts.append(label->text());
        if (label->text().startsWith(QStringLiteral("A new task, or a new project")))
            longest = label;
    }
    for (const char* title : {"ANYWHERE", "CODE", "FINDING TEXT IN A FILE"})
        EXPECT_TRUE(texts.contains(QLatin1StringView(title))) << title;
    ASSERT_NE(longest, nullptr);
    QApplication::processEvents();
    EXPECT_GT(longest->height(), longest->heightForWidth(10000)) << "the description wraps rather than being cut";
    EXPECT_GE(longest->height(), longest->heightForWidth(longest->width()));
    for (StyledLabel* label : view.findChildren<StyledLabel*>()) {
        if (label->text() == QStringLiteral("Ctrl+N")) {
            EXPECT_EQ(label->width(), KeyGuideView::keysWidth);
        }
    }
}

TEST_F(KeyGuideViewTest, RendersTheGuide)
{
    KeyGuideView view;
    TavrinSceneRoot root(view, wide);
    view.resize(620, 640);
    view.show();
    renderBenchScreens(view, wide, QStringLiteral("key-guide"));
}

// The sections, the planning views and a project page are clicked through;
// the window's remembered state and the store are read afterwards, and the
// screen is saved.

#include "real_window.h"

using namespace Qt::StringLiterals;

namespace {

TEST_F(RealWindow, TheSectionsViewsAndAProjectPageAnswerClicks)
{
    ASSERT_NO_FATAL_FAILURE(launch());

    TwinWindow twin;
    SectionToggle* sections = twin.header().sectionToggle();
    const QPoint code = twin.segment(sections, 1);
    const QPoint stack = twin.segment(sections, 2);
    const QPoint planning = twin.segment(sections, 0);
    SegmentTrack* views = twin.header().viewToggle();
    const QPoint list = twin.segment(views, 1);
    const QPoint week = twin.segment(views, 2);
    const QPoint board = twin.segment(views, 0);

    click(code);
    EXPECT_TRUE(settles(u"benchSection"_s, u"code"_s));
    click(stack);
    EXPECT_TRUE(settles(u"benchSection"_s, u"dashboard"_s));
    click(planning);
    EXPECT_TRUE(settles(u"benchSection"_s, u"planning"_s));
    click(list);
    EXPECT_TRUE(settles(u"benchView"_s, u"list"_s));
    click(week);
    EXPECT_TRUE(settles(u"benchView"_s, u"week"_s));
    click(board);
    EXPECT_TRUE(settles(u"benchView"_s, u"board"_s));

    // A project page, opened by a link handed over by a second start.
    const auto first = store(u"select id from Project order by rowid limit 1"_s);
    ASSERT_TRUE(first && !first->trimmed().isEmpty());
    const QString project = QString::fromLatin1(first->trimmed());
    QProcess second;
    second.setProcessEnvironment(xEnvironment());
    second.start(QStringLiteral(TAVRIN_EXECUTABLE), {u"tavrin://project/"_s + project});
    ASSERT_TRUE(second.waitForFinished(30'000));
    ASSERT_TRUE(settles(u"openProjectID"_s, project.toUpper()));

    twin.openPage();
    const QPoint newTask = twin.centre(twin.header().newItemButton());
    const QPoint closeModal = twin.centre(twin.newTaskClose());
    // The page is looked at with the pointer where the modal's close control
    // will be, so closing the modal gives back the same screen.
    ASSERT_TRUE(xdotool(
        {u"mousemove"_s, u"--window"_s, m_window, QString::number(closeModal.x()), QString::number(closeModal.y())}));
    const QImage page = stillScreen();
    ASSERT_FALSE(page.isNull());
    click(newTask);
    ASSERT_TRUE(waitUntil([&] { return screen() != page; })) << "the click on + New Task had no effect";
    const QImage modal = stillScreen();
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/bench"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(page.save(folder + u"/real-window-page.png"_s));
    EXPECT_TRUE(modal.save(folder + u"/real-window-modal.png"_s));
    click(closeModal);
    EXPECT_TRUE(waitUntil([&] { return screen() == page; })) << "closing the modal left it up";

    // The window state and the store agree with what was clicked.
    EXPECT_EQ(setting(u"benchSection"_s), u"planning"_s);
    EXPECT_EQ(store(u"select count(*) from Project where id = '"_s + project + u"'"_s)->trimmed(), "1");
}

} // namespace

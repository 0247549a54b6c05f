#include "agents/chat_desk_fixture.h"
#include "chat/chat_composer.h"
#include "ui/kit_button.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using namespace headless_fixture;

using ChatComposerTest = ChatDeskFixture;

TEST_F(ChatComposerTest, TheComposerSendsOnReturnBreaksLinesOnShiftReturnAndTakesPicturesAndDrops)
{
    reply(1, initLine + R"({"type":"assistant","message":{"content":[{"type":"text","text":"On it."}]}})"
                        "\n");
    const auto chat = desk(checkout());
    ChatComposer composer(*chat);
    composer.resize(460, 160);
    composer.show();
    QPlainTextEdit& field = composer.field();
    field.setFocus();
    EXPECT_FALSE(composer.sendButton().isEnabled());

    QTest::keyClicks(&field, u"One"_s);
    QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&field, u"two"_s);
    EXPECT_EQ(chat->draft(), u"One\ntwo"_s);
    QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(chat->draft(), u"One\ntwo"_s) << "Shift with another key held is the field's own, not a send";

    // A picture alone on the clipboard becomes a file; text is pasted.
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QApplication::clipboard()->setImage(image);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(chat->attachments().size(), 1);
    EXPECT_EQ(composer.chips(), chat->attachments());
    QApplication::clipboard()->setText(u" pasted"_s);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(chat->attachments().size(), 1);
    EXPECT_TRUE(chat->draft().endsWith(u" pasted"_s));

    // Drops: a folder is a file, a web link is not, and the drop is taken.
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(checkout()), QUrl(u"https://example.com/x"_s)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject&>(composer).event(&enter);
    EXPECT_TRUE(composer.isDropping());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    // Straight to the composer: the application passes on no drop while no
    // drag is under way.
    static_cast<QObject&>(composer).event(&drop);
    EXPECT_FALSE(composer.isDropping());
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(chat->attachments().size(), 2);
    EXPECT_EQ(chat->attachments().last(), checkout());

    // A chip's remove button takes its file off.
    chat->detach(checkout());
    EXPECT_EQ(composer.chips().size(), 1);

    QTest::keyClick(&field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return chat->draft().isEmpty() || chat->problem(); }));
    EXPECT_TRUE(field.toPlainText().isEmpty());
    EXPECT_TRUE(composer.chips().isEmpty());
    // While the agent works and nothing waits to be sent, the button stops it.
    ASSERT_TRUE(waitUntil([&] { return composer.showsStop(); }));
    QTest::keyClicks(&field, u"x"_s);
    EXPECT_FALSE(composer.showsStop()) << "something to send brings the send button back";
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_TRUE(composer.showsStop());
    QTest::mouseClick(&composer.sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return received().contains("interrupt"); }));
}

// Once the agent's turn ends, the button sends again instead of offering to
// stop an agent that no longer works.
TEST_F(ChatComposerTest, AFinishedTurnBringsTheSendButtonBack)
{
    reply(1, initLine + R"({"type":"assistant","message":{"content":[{"type":"text","text":"Done."}]}})"
                        "\n"
                        R"({"type":"result","subtype":"success","is_error":false,"result":"Done."})"
                        "\n");
    const auto chat = desk(checkout());
    ChatComposer composer(*chat);
    composer.show();
    QTest::keyClicks(&composer.field(), u"Go"_s);
    QTest::keyClick(&composer.field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return chat->session() && chat->session()->status == AgentSessionStatus::idle; }));
    EXPECT_FALSE(composer.showsStop());
}

} // namespace

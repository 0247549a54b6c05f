#include "agents/chat_desk.h"
#include "agents/claude_sessions.h"
#include "agents/headless_sessions_fixture.h"
#include "chat/approval_card.h"
#include "chat/chat_composer.h"
#include "chat/question_card.h"
#include "chat/question_option.h"
#include "support/render_screens.h"
#include "ui/palette_ground.h"
#include "ui/rounded_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using namespace headless_fixture;

class ChatCardsScreensTest : public HeadlessSessionsFixture {
protected:
    // `widget` alone in a window of the pane's width.
    // `prepare` runs once the window is shown: picks, typing, the keyboard.
    void render(QWidget* widget, const QString& name, int height, const std::function<void()>& prepare = {})
    {
        // The chat's column behind it, as in the pane.
        PaletteGround window(&Palette::col);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        column->addWidget(widget);
        window.resize(460, height);
        window.show();
        window.activateWindow();
        if (prepare)
            prepare();
        renderScreens(window, u"chat"_s, name);
    }

    ClaudeSessions m_terminalAgents;
};

TEST_F(ChatCardsScreensTest, ComposerApprovalAndQuestionCards)
{
    ChatDesk desk(m_sessions, m_terminalAgents, std::nullopt, checkout());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(desk.pastePicture(image));
    desk.attach({checkout() + u"/docs/a-rather-long-file-name-for-the-design-notes.md"_s});
    desk.setDraft(u"Why does the build fail on the release branch?\nThe log is attached."_s);
    auto* composer = new ChatComposer(desk);
    render(composer, u"composer-with-attachments"_s, 180, [composer] { composer->field().setFocus(); });

    const AgentEvent ask{.kind = AgentEvent::Kind::ask,
                         .text = u"npm run build && npm test -- --coverage\ngit status --short"_s,
                         .name = u"bash"_s,
                         .request = u"req-1"_s};
    render(new ApprovalCard(ask, 2, u"tavrin"_s, CommandsAllowed::Commands::ask), u"approval-card"_s, 220);

    AgentQuestion scope{
        .question = u"Which parts should the release notes cover?"_s, .header = u"Release"_s, .multiSelect = true};
    scope.options = {{u"Agent pane"_s, u"The chat, approvals and question cards"_s},
                     {u"Stack section"_s, std::nullopt},
                     {u"Bug fixes"_s, u"Everything closed since the last tag"_s}};
    AgentQuestion tone{.question = u"How long?"_s};
    tone.options = {{u"Short"_s, std::nullopt}, {u"Detailed"_s, std::nullopt}};
    auto* card = new QuestionCard({scope, tone});
    render(card, u"question-card"_s, 560, [card] {
        QTest::mouseClick(card->options(0).at(2), Qt::LeftButton);
        QTest::keyClicks(card->ownAnswer(0)->field(), u"and the docs"_s);
        card->options(1).at(0)->setFocus(Qt::TabFocusReason);
    });
}

} // namespace

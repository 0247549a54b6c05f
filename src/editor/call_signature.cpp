/*
 * Asks the language source for the signature at the caret and shows the answer as a card above it.
 * A request goes out at once or after the single-shot pause; both ways end in ask(), which numbers
 * it, and an answer is dropped when this object is gone or its number is no longer current.
 */
#include "editor/call_signature.h"

#include "code/assist/language_assist.h"
#include "editor/assist_host.h"
#include "editor/card_text.h"
#include "editor/info_popup.h"

#include <QPointer>

using namespace std::chrono_literals;

CallSignature::CallSignature(QWidget& parent, AssistHost& assist, const DiffEditorStyle& style)
    : m_assist(assist), m_style(style), m_card(new InfoPopup(&parent))
{
    m_card->setObjectName(QStringLiteral("signatureCard"));
    m_card->hide();
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, [this] { ask(m_pausedTrigger, Retrigger::yes); });
}

bool CallSignature::isShown() const
{
    return !m_card->isHidden();
}

void CallSignature::request(const std::optional<QString>& trigger, Retrigger retrigger, std::chrono::milliseconds delay)
{
    if (!m_assist.activeSource())
        return;
    m_request.cancel();
    m_pause.stop();
    if (delay > 0ms) {
        // Only the selection asks after a pause, always as a retrigger.
        m_pausedTrigger = trigger;
        m_pause.start(delay);
        return;
    }
    ask(trigger, retrigger);
}

void CallSignature::ask(const std::optional<QString>& trigger, Retrigger retrigger)
{
    LanguageAssist* source = m_assist.activeSource();
    // Looked up again here, since the source may have gone while the pause ran.
    if (!source)
        return;
    const quint64 generation = m_request.next();
    QPointer guard(this);
    m_request.hold(source->signatureHelp(
        m_assist.caret(), trigger, retrigger, [guard, generation](std::optional<SignatureHelp> help) {
            if (!guard || !guard->m_request.isCurrent(generation))
                return;
            // An empty answer also closes a card still shown from an earlier request.
            if (!help)
                return guard->hide();
            guard->m_card->setText(CardText::signature(*help, guard->m_style));
            guard->m_assist.place(*guard->m_card, guard->m_assist.caret(), AssistHost::Side::above);
        }));
}

void CallSignature::hide()
{
    // A pause left running would ask again and could bring the card back.
    m_pause.stop();
    m_request.cancel();
    m_card->hide();
}

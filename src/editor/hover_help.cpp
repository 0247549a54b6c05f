/*
 * Turns pointer movement into one delayed question to the language source and shows its answer on
 * a card. A move off both the word and the card hides the card, drops the request and starts the
 * pause again. When the pause runs out, `ask` finds the word and sends the request; the answer
 * sets the range that later moves are compared with.
 */
#include "editor/hover_help.h"

#include "code/assist/language_assist.h"
#include "editor/assist_host.h"
#include "editor/card_text.h"
#include "editor/info_popup.h"
#include "lsp/completion_ranking.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace {

constexpr auto hoverPause = 500ms;
constexpr qsizetype hoverLimit = 2000;

} // namespace

HoverHelp::HoverHelp(QWidget& parent, AssistHost& assist, const DiffEditorStyle& style)
    : m_assist(assist), m_style(style), m_card(new InfoPopup(&parent))
{
    m_card->setObjectName(QStringLiteral("hoverCard"));
    m_card->hide();
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &HoverHelp::ask);
}

void HoverHelp::pointerMoved(QPointF point, QPoint onParent)
{
    // The range is set only by an answer, so until one comes even a move within the word starts
    // the pause anew.
    if (m_range) {
        const std::optional<qsizetype> index = m_assist.characterIndex(point);
        if (index && *index >= m_range->location && *index < m_range->end())
            return;
    }
    // The pointer may travel onto the card to click one of its links.
    if (!m_card->isHidden() && m_card->geometry().contains(onParent))
        return;
    hide();
    if (!m_assist.activeSource())
        return;
    m_point = point;
    m_pause.start(hoverPause);
}

void HoverHelp::hide()
{
    m_pause.stop();
    m_request.cancel();
    m_range.reset();
    m_card->hide();
}

void HoverHelp::ask()
{
    LanguageAssist* source = m_assist.activeSource();
    if (!source)
        return;
    const std::optional<qsizetype> index = m_assist.characterIndex(m_point);
    if (!index)
        return;
    const QString& text = m_assist.text();
    const Hyphens hyphens = m_assist.hyphens();
    const qsizetype start = CompletionRanking::wordStart(*index, text, hyphens);
    qsizetype end = *index;
    while (end < text.size() && CompletionRanking::isWordCharacter(text.at(end).unicode(), hyphens))
        ++end;
    if (start >= end)
        return;
    const quint64 generation = m_request.next();
    // The answer may come after this object is gone or the pointer has moved on. The guard is
    // tested first, since the generation is read through it. Without a hover text the card stays
    // hidden and no range is set.
    QPointer guard(this);
    m_request.hold(source->hover(*index, [guard, generation, start, end](std::optional<QString> hover) {
        if (!guard || !guard->m_request.isCurrent(generation) || !hover)
            return;
        guard->m_range = TextRange{start, end - start};
        guard->m_card->setText(CardText::render(*hover, guard->m_style, hoverLimit));
        guard->m_assist.place(*guard->m_card, start, AssistHost::Side::above);
    }));
}

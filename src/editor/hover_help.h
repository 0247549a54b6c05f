#pragma once

#include "editor/latest_request.h"
#include "text/text_range.h"

#include <QObject>
#include <QPointF>
#include <QTimer>

#include <optional>

class AssistHost;
class InfoPopup;
class QWidget;
struct DiffEditorStyle;

// The hover card: a pause after the pointer rests on a word asks the server
// about it, and the card shows its answer above the word until the pointer
// leaves the word and the card.
class HoverHelp : public QObject {
public:
    HoverHelp(QWidget& parent, AssistHost& assist, const DiffEditorStyle& style);

    InfoPopup& card() const { return *m_card; }
    const std::optional<TextRange>& range() const { return m_range; }
    // The pointer at `point` of the text's viewport, `onParent` in the
    // card's parent.
    void pointerMoved(QPointF point, QPoint onParent);
    void hide();
    // Drops an answer still to come, for good.
    void cancel() { m_request.cancel(); }

private:
    void ask();

    AssistHost& m_assist;
    const DiffEditorStyle& m_style;
    InfoPopup* m_card;
    QTimer m_pause;
    QPointF m_point;
    LatestRequest m_request;
    std::optional<TextRange> m_range;
};

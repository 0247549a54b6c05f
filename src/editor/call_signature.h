#pragma once

#include "editor/latest_request.h"
#include "lsp/signature_help.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class AssistHost;
class InfoPopup;
class QWidget;
struct DiffEditorStyle;

// The signature card while a call is written: asked when a trigger is typed
// and asked again as the caret moves inside the call, shown above the caret.
class CallSignature : public QObject {
public:
    CallSignature(QWidget& parent, AssistHost& assist, const DiffEditorStyle& style);

    InfoPopup& card() const { return *m_card; }
    bool isShown() const;
    // Asks at once, or after `delay` as a retrigger.
    void request(const std::optional<QString>& trigger, Retrigger retrigger, std::chrono::milliseconds delay);
    void hide();
    void cancel() { m_request.cancel(); }

private:
    void ask(const std::optional<QString>& trigger, Retrigger retrigger);

    AssistHost& m_assist;
    const DiffEditorStyle& m_style;
    InfoPopup* m_card;
    QTimer m_pause;
    std::optional<QString> m_pausedTrigger;
    LatestRequest m_request;
};

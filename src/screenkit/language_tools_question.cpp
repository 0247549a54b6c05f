/*
 * Puts a question and two buttons in a strip and passes the choice to the caller's callback.
 * Nothing here hides the strip or disables its buttons after a click, so the callback may run
 * again for as long as the strip stays up.
 */
#include "screenkit/language_tools_question.h"

#include "ui/accent_button.h"
#include "ui/gs_font.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>

QString LanguageToolsQuestion::text(const QString& repository)
{
    return QStringLiteral("Run language tools in ") + repository +
           QStringLiteral("? They give type errors, completion and go to definition. Tavrin fetches them the first "
                          "time, and they can run the project's own code, as you.");
}

// `answer` must hold a callable, since it is called without a check. Each button keeps its own
// copy, so the caller's function object need not outlive this call.
LanguageToolsQuestion::LanguageToolsQuestion(const QString& repository,
                                             std::function<void(LanguageTrust::Answer)> answer, QWidget* parent)
    : StripFrame(Rule::below, 12, parent)
{
    QHBoxLayout& row = this->row();
    auto* label = new StyledLabel(text(repository), GSFont::small, StyledLabel::role(&Palette::ink2), this);
    label->setWrapping(0);
    // The stretch gives the text the spare width, and top alignment keeps the buttons level with
    // its first line when it wraps.
    row.addWidget(label, 1, Qt::AlignTop);
    auto* notNow = new QuietButton(QStringLiteral("Not now"), GSFont::small, std::nullopt, this);
    auto* run = new AccentButton(QStringLiteral("Run them"), GSFont::buttonSmall, 10, 4, 5, this);
    connect(notNow, &QuietButton::clicked, this, [answer] { answer(LanguageTrust::Answer::refused); });
    connect(run, &AccentButton::clicked, this, [answer] { answer(LanguageTrust::Answer::allowed); });
    row.addWidget(notNow, 0, Qt::AlignTop);
    row.addWidget(run, 0, Qt::AlignTop);
}

#include "moc_language_tools_question.cpp"

/*
 * Lays out a one-row strip with the question on the left and two buttons on the right, and reports
 * the choice through the callback it was given. The strip keeps no answer and does not hide
 * itself, so whoever supplies the callback must take it down. Its background and bottom line are
 * painted here from the current palette.
 */
#include "loose/language_tools_question.h"

#include "ui/accent_button.h"
#include "ui/gs_font.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QPainter>

QString LanguageToolsQuestion::text(const QString& repository)
{
    return QStringLiteral("Run language tools in ") + repository +
           QStringLiteral("? They give type errors, completion and go to definition. Tavrin fetches them the first "
                          "time, and they can run the project's own code, as you.");
}

LanguageToolsQuestion::LanguageToolsQuestion(const QString& repository, std::function<void(bool)> answer,
                                             QWidget* parent)
    : KitWidget(parent)
{
    const GSFont small = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(14);
    auto* label = new StyledLabel(text(repository), GSFontStyles::sansStyle(12.5, GSFont::TextStyle::callout),
                                  StyledLabel::role(&Palette::ink), this);
    label->setWrapping(0);
    // The label alone has a stretch factor, so it takes the spare width and the buttons stay at
    // the right.
    row->addWidget(label, 1);
    auto* notNow = new QuietButton(QStringLiteral("Not now"), small, std::nullopt, this);
    auto* run = new AccentButton(QStringLiteral("Run them"), GSFontStyles::semiStyle(11, GSFont::TextStyle::caption),
                                 10, 4, 5, this);
    // Each lambda holds its own copy of the callback, which therefore outlives the constructor's
    // parameter. It must not be empty: calling an empty std::function throws.
    connect(notNow, &QuietButton::clicked, this, [answer] { answer(false); });
    connect(run, &AccentButton::clicked, this, [answer] { answer(true); });
    row->addWidget(notNow, 0, Qt::AlignVCenter);
    row->addWidget(run, 0, Qt::AlignVCenter);
}

void LanguageToolsQuestion::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.fillRect(rect(), palette.sunk);
    // Drawn after the background, which would cover it otherwise; in a strip 40 high it fills row
    // 39.
    painter.fillRect(QRect(0, height() - 1, width(), 1), palette.rule);
}

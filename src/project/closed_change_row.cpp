/*
 * Lays out one finished change as a number, a title over a status line, and an outcome. The texts
 * are set once in the constructor; a change in the data is shown by making a new row. The status
 * text and its colour both rest on ChangeRowText::wasReadHere, so they agree.
 */
#include "project/closed_change_row.h"

#include "forge/closed_change.h"
#include "model/provider.h"
#include "project/change_row_text.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QVBoxLayout>

namespace {
using Rel = GSFont::TextStyle;
const GSFont closedRowTitleStyle = GSFontStyles::semiStyle(15, Rel::body);
// A fixed width lines the titles up from row to row; a number too wide for it is elided.
constexpr int closedNumberColumn = 46;
} // namespace

ClosedChangeRow::ClosedChangeRow(const ClosedChange& change, Provider provider, const ReviewRecord* record,
                                 const Calendar& calendar, QWidget* parent)
    : ChangeRowFrame(parent)
{
    setObjectName(QStringLiteral("closedChangeRow"));
    setToolTip(QStringLiteral("Read what went in"));
    auto* number =
        new StyledLabel(changeNumberText(provider, change.number), GSFont::mono, StyledLabel::role(&Palette::ink3));
    number->setFixedWidth(closedNumberColumn);
    number->setElide(Qt::ElideRight);
    row()->addWidget(number, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new StyledLabel(change.title, closedRowTitleStyle, StyledLabel::role(&Palette::ink2));
    title->setObjectName(QStringLiteral("changeTitle"));
    title->setElide(Qt::ElideRight);
    // Ignoring the text's own width lets a long title be elided instead of pushing the outcome out
    // of the row.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(title);
    auto* status = new StyledLabel(ChangeRowText::statusLine(change, record, calendar), GSFont::small,
                                   ChangeRowText::wasReadHere(change, record) ? StyledLabel::role(&Palette::dim)
                                                                              : StyledLabel::fixed(amber));
    status->setObjectName(QStringLiteral("changeStatus"));
    status->setElide(Qt::ElideRight);
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(status);
    // The stretch gives the texts the width that the number and the outcome leave. The two labels
    // have no parent until this call, which makes them children of the row.
    row()->addLayout(texts, 1);
    row()->addSpacing(12);

    auto* outcome = new StyledLabel(
        change.wasMerged ? QStringLiteral("MERGED") : QStringLiteral("CLOSED"), GSFont::label,
        change.wasMerged ? StyledLabel::Colour([](const Look& look) { return themeGreen(look.theme); })
                         : StyledLabel::role(&Palette::dim));
    outcome->setObjectName(QStringLiteral("changeOutcome"));
    row()->addWidget(outcome, 0, Qt::AlignTop);
}

#include "moc_closed_change_row.cpp"

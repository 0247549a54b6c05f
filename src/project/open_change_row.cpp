/*
 * Builds one row of the changes page from left to right: a fixed-width number, a stretching column
 * with the title over the branch line, the checks when there is a line for them, and the read
 * mark. All the work is done in the constructor, which reads the request and keeps no reference to
 * it, so a changed request needs a new row.
 */
#include "project/open_change_row.h"

#include "model/provider.h"
#include "model/pull_request_cache.h"
#include "model/raw_text_enum.h"
#include "project/change_row_text.h"
#include "screenkit/ci_dot.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
using Rel = GSFont::TextStyle;
const GSFont openRowTitleStyle = GSFontStyles::semiStyle(15, Rel::body);
// One width for every row, so the titles line up whatever the number's length; a longer number is
// elided.
constexpr int numberColumn = 46;
} // namespace

OpenChangeRow::OpenChangeRow(const PullRequestCache& request, Reading reading, const QDateTime& now, QWidget* parent)
    : ChangeRowFrame(parent)
{
    const bool isUnread = reading == Reading::unread;
    setObjectName(QStringLiteral("openChangeRow"));
    const Provider provider = request.isGitLab() ? Provider::gitlab : Provider::github;
    auto* number = new StyledLabel(changeNumberText(provider, request.number()), GSFont::mono,
                                   StyledLabel::role(isUnread ? &Palette::accent : &Palette::ink3));
    number->setFixedWidth(numberColumn);
    number->setElide(Qt::ElideRight);
    row()->addWidget(number, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new StyledLabel(request.title(), openRowTitleStyle, StyledLabel::role(&Palette::ink));
    title->setObjectName(QStringLiteral("changeTitle"));
    title->setElide(Qt::ElideRight);
    // Ignored takes the text's width out of the layout's reckoning: a long title is elided instead
    // of pushing the checks and the mark out of the row.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(title);
    auto* branches =
        new StyledLabel(ChangeRowText::branchLine(request, now), GSFont::small, StyledLabel::role(&Palette::dim));
    branches->setObjectName(QStringLiteral("changeBranches"));
    branches->setElide(Qt::ElideRight);
    branches->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(branches);
    row()->addLayout(texts, 1);
    row()->addSpacing(12);

    // Without a checks line nothing is added. With one, the dereferences below need a raw value
    // that is present and reads as a CIState.
    if (const std::optional<QString> checks = ChangeRowText::checksLine(request.checksRaw())) {
        auto* group = new QHBoxLayout;
        group->setSpacing(5);
        group->addWidget(new CIDot(*fromRawText<CIState>(*request.checksRaw()), 6), 0, Qt::AlignVCenter);
        auto* text = new StyledLabel(*checks, GSFont::monoTiny, StyledLabel::role(&Palette::ink3));
        text->setObjectName(QStringLiteral("changeChecks"));
        group->addWidget(text, 0, Qt::AlignVCenter);
        row()->addLayout(group);
        // addLayout() takes no alignment, so it is set once the group is in the row.
        row()->setAlignment(group, Qt::AlignTop);
    }
    // The accent changes sides: an unread row has it on the number, a read row on the mark.
    auto* mark = new StyledLabel(isUnread ? QStringLiteral("UNREAD") : QStringLiteral("READ"), GSFont::label,
                                 isUnread ? StyledLabel::fixed(amber) : StyledLabel::role(&Palette::accent));
    mark->setObjectName(QStringLiteral("readMark"));
    row()->addWidget(mark, 0, Qt::AlignTop);
    setLeadingBar(isUnread);
}

#include "moc_open_change_row.cpp"

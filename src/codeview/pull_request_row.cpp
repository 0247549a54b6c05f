/*
 * Lays out one request as three lines of labels, fixed at construction from the request and what
 * is known of its checkout. The row copies the texts and the checkout facts and keeps no pointer
 * to the request, so a change is shown by building a new row. Clicks and menu entries only emit
 * signals; the listener finds the request and does the work.
 */
#include "codeview/pull_request_row.h"

#include "codeview/panel_row_ground.h"
#include "model/provider.h"
#include "model/pull_request_cache.h"
#include "screenkit/ci_dot.h"
#include "screenkit/ci_state_text.h"
#include "ui/styled_label.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {

StyledLabel* pullRowLabel(const QString& text, const GSFont& font, QColor Palette::*colour)
{
    auto* label = new StyledLabel(text, font, StyledLabel::role(colour));
    // Lets the pointer through, so that hover and clicks reach the row and not the label that
    // happens to lie under it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// The status label is dim without a tree, whatever its text says, and takes the accent only when
// that tree is the one on screen.
PullRequestRow::PullRequestRow(const PullRequestCache& request, const Checkout& checkout, QWidget* parent)
    : KitButton(parent), m_number(numberText(request)), m_checkout(checkout),
      m_title(pullRowLabel(request.title(), GSFont::bodyLines, &Palette::ink)),
      m_status(pullRowLabel(statusText(checkout), GSFont::small,
                            !checkout.tree ? &Palette::dim : checkout.isCurrent ? &Palette::accent : &Palette::ink2))
{
    setToolTip(QStringLiteral("Review %1 \u2014 read every file and merge").arg(m_number));
    setAccessibleName(m_number + u' ' + request.title());
    connect(this, &KitButton::clicked, this, &PullRequestRow::review);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(5);

    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    StyledLabel* number = pullRowLabel(m_number, GSFont::mono, &Palette::accent);
    number->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    titleLine->addWidget(number, 0, Qt::AlignTop);
    m_title->setWrapping(2);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    titleLine->addWidget(m_title, 1);
    column->addLayout(titleLine);

    auto* branchLine = new QHBoxLayout;
    branchLine->setSpacing(6);
    StyledLabel* branch = pullRowLabel(request.headRefName(), GSFont::monoTiny, &Palette::ink3);
    branch->setElide(Qt::ElideMiddle);
    branch->setMinimumWidth(0);
    // Ignoring the size hint, with the minimum of 0, lets a long branch name shrink and be elided
    // where it would otherwise widen the row.
    branch->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    branchLine->addWidget(branch, 1);
    if (request.isDraft()) {
        m_draft = pullRowLabel(QStringLiteral("DRAFT"), GSFont::label, &Palette::dim);
        branchLine->addWidget(m_draft);
    }
    if (const std::optional<CIState> state = request.checks()) {
        m_checks = new QWidget;
        m_checks->setToolTip(QStringLiteral("How the checks on %1 stood at the last read")
                                 .arg(request.headRefOid().left(7)));
        auto* group = new QHBoxLayout(m_checks);
        group->setContentsMargins(0, 0, 0, 0);
        group->setSpacing(4);
        group->addWidget(new CIDot(*state, 6));
        group->addWidget(pullRowLabel(checksText(*state).toLower(), GSFont::monoTiny, &Palette::ink3));
        branchLine->addWidget(m_checks);
    }
    column->addLayout(branchLine);
    m_status->setElide(Qt::ElideRight);
    column->addWidget(m_status);
}

QString PullRequestRow::numberText(const PullRequestCache& request)
{
    // Whatever is not GitLab's is numbered in GitHub's way.
    return changeNumberText(request.isGitLab() ? Provider::gitlab : Provider::github, request.number());
}

QString PullRequestRow::statusText(const Checkout& checkout)
{
    // Tested first: while the worktree is being made there may be no tree yet, and the next test
    // would call the branch not checked out.
    if (checkout.isMaking)
        return QStringLiteral("Making a worktree\u2026");
    if (!checkout.tree)
        return QStringLiteral("Not checked out on this computer");
    return checkout.isCurrent ? QStringLiteral("On screen") : QStringLiteral("Checked out on this computer");
}

QMenu* PullRequestRow::makeMenu()
{
    // With the row as parent, the menu goes too if the row is deleted while it is open.
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Review ") + m_number, this, &PullRequestRow::review);
    // Without a tree the entry makes one, greyed out while that is under way; a tree elsewhere can
    // be opened; for the tree on screen only the review is left. Both entries emit the same
    // signal.
    if (!m_checkout.tree)
        menu->addAction(QStringLiteral("Make a Worktree for It"), this, &PullRequestRow::openCheckout)
            ->setEnabled(!m_checkout.isMaking);
    else if (!m_checkout.isCurrent)
        menu->addAction(QStringLiteral("Open Its Checkout"), this, &PullRequestRow::openCheckout);
    return menu;
}

void PullRequestRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu();
    // The popup call returns at once, so the menu must outlive this method. Deleting it on close
    // keeps used menus from piling up under the row.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void PullRequestRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPanelRowGround(painter, *this, m_checkout.isCurrent ? RowMark::marked : RowMark::none);
}

#include "moc_pull_request_row.cpp"

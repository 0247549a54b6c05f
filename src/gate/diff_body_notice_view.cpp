/*
 * Shows a notice as three labels in a column: title, body and a footnote. The constructor builds
 * them with title and body empty; `setNotice` fills those two, and the getters read the text back
 * from the labels, so no separate copy of the notice is kept.
 */
#include "gate/diff_body_notice_view.h"

#include "ui/styled_label.h"

#include <QVBoxLayout>

namespace {

const GSFont diffNoticeTitleFont{QString::fromLatin1(FontFaces::sansSemibold), 15, false, 0, std::nullopt,
                                 GSFont::TextStyle::body};
// The title's amber is the same in both themes.
const QColor diffNoticeTitleColour(232, 160, 32);
constexpr int diffNoticePadding = 40;
constexpr int diffNoticeSpacing = 12;
constexpr int diffNoticeTextWidth = 520;

} // namespace

DiffBodyNoticeView::DiffBodyNoticeView(QWidget* parent)
    : QWidget(parent),
      m_title(new StyledLabel(QString(), diffNoticeTitleFont, StyledLabel::fixed(diffNoticeTitleColour))),
      m_body(new StyledLabel(QString(), GSFont::proseLoose, StyledLabel::role(&Palette::ink2)))
{
    // Held in no member, since its text stays the same for every notice.
    auto* footnote = new StyledLabel(DiffBodyNotice::footnote(), GSFont::small, StyledLabel::role(&Palette::dim));
    m_title->setWrapping(0);
    // The title is left out of this loop, so it has no width limit of its own.
    for (StyledLabel* text : {m_body, footnote}) {
        text->setWrapping(0);
        text->setMaximumWidth(diffNoticeTextWidth);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(diffNoticePadding, diffNoticePadding, diffNoticePadding, diffNoticePadding);
    layout->setSpacing(diffNoticeSpacing);
    // The labels were created without a parent; adding them to this widget's layout makes them its
    // children, which it then deletes.
    for (StyledLabel* text : {m_title, m_body, footnote})
        layout->addWidget(text);
    // Takes up the spare height, keeping the labels together at the top.
    layout->addStretch(1);
}

void DiffBodyNoticeView::setNotice(const DiffBodyNotice& notice)
{
    m_title->setText(notice.title);
    m_body->setText(notice.body);
}

QString DiffBodyNoticeView::title() const
{
    return m_title->text();
}

QString DiffBodyNoticeView::body() const
{
    return m_body->text();
}

#include "moc_diff_body_notice_view.cpp"

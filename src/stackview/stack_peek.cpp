#include "stackview/stack_peek.h"

#include "app/app_state.h"
#include "model/bench_by_repo.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "model/remote_source.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_lockfile.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"
#include "stack/stack_color.h"
#include "stackview/cache_follower.h"
#include "ui/font_faces.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/styled_label.h"
#include "ui/tab_cycle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr double panelRadius = 16;
constexpr int peekMargin = 24;
constexpr int badgeSide = 24;
constexpr int badgeOffset = 11;

// The ground of the card or the line: the stack's own dark, in either theme,
// which the card's fixed colours are drawn for. Presses in its gaps stay
// here and never reach the backdrop.
class PeekPanel : public KitWidget {
public:
    explicit PeekPanel(QWidget* parent) : KitWidget(parent) { setObjectName(u"stackPeekPanel"_s); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::fillRounded(painter, rect(), panelRadius, StackColor::stackDeep);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

// The round close control at the panel's top trailing corner.
class CloseBadge : public KitButton {
public:
    explicit CloseBadge(QWidget* parent) : KitButton(parent)
    {
        setObjectName(u"stackPeekClose"_s);
        setFixedSize(badgeSide, badgeSide);
        setToolTip(u"Close  esc"_s);
        setAccessibleName(u"Close"_s);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Palette& palette = look().palette;
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(palette.rule);
        painter.setBrush(isHovering() ? palette.cardh : palette.card);
        painter.drawEllipse(area);
        painter.setFont(GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 10));
        painter.setPen(isHovering() ? palette.ink : palette.ink2);
        painter.drawText(rect(), Qt::AlignCenter, QString(QChar(0xF00D)));
    }
};

template <class T> QList<T*> cached(const ModelContext& caches)
{
    return caches.fetch<T>().value_or(QList<T*>{});
}

} // namespace

const QString StackPeek::untrackedText =
    u"Tavrin isn't tracking this repository's packages yet. Scan it from Stack, and its upgrades show here."_s;

StackPeek::StackPeek(AppState& state, ModelContext& context, Project& project, Parts parts, QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context), m_projectID(project.id()), m_parts(std::move(parts))
{
    setObjectName(u"stackPeek"_s);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    new CacheFollower(m_context, [this] { rebuild(); }, this);
    m_card = cardFor(project, m_context);
    m_panel = new PeekPanel(this);
    m_badge = new CloseBadge(this);
    connect(static_cast<CloseBadge*>(m_badge), &KitButton::clicked, this, &StackPeek::close);
    rebuild();
    if (parent) {
        m_watchedParent = parent;
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

std::optional<StackCard> StackPeek::cardFor(Project& project, const ModelContext& caches)
{
    const RemoteSource* remote = project.remote();
    if (!remote || remote->isDeleted())
        return std::nullopt;
    const QString only = remote->key().toLower();
    const QList<TavrinPackage*> packages = cached<TavrinPackage>(caches);
    const QList<TavrinLockfile*> lockfiles = cached<TavrinLockfile>(caches);
    const QList<TavrinAnalysis*> analyses = cached<TavrinAnalysis>(caches);
    const BenchByRepo bench(QList<Project*>{&project});
    QList<StackCard> cards;
    for (const TavrinProjectRef* ref : cached<TavrinProjectRef>(caches)) {
        if (!ref->repo() || ref->repo()->toLower() != only)
            continue;
        if (auto card = StackCard::build(*ref, packages, lockfiles, analyses, bench))
            cards.append(std::move(*card));
    }
    if (cards.isEmpty())
        return std::nullopt;
    const NameOrder order;
    return *std::ranges::min_element(
        cards, [&order](const StackCard& a, const StackCard& b) { return order(a.name, b.name); });
}

void StackPeek::rebuild()
{
    Project* project = fetchProject(m_projectID, m_context);
    if (!project)
        return;
    std::optional<StackCard> card = cardFor(*project, m_context);
    if (m_panel->layout() && card == m_card)
        return;
    m_card = std::move(card);
    const bool hadKeyboard = m_panel->isAncestorOf(QApplication::focusWidget());
    delete m_panel->layout();
    qDeleteAll(m_panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    m_cardView = nullptr;
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_card) {
        const UpgradeSplit split(m_card->packages, m_card->hasRepo() ? RepoKnown::yes : RepoKnown::no);
        StackProjectCardView::Options options{
            .single = true,
            .shape = StackProjectCardView::Shape::fixed,
            // Opening may close the peek, and this widget with it: what it
            // needs is copied first.
            .onOpen = m_parts.open ? std::function<void()>([this] {
                const StackCard card = *m_card;
                const auto open = m_parts.open;
                open(card);
            })
                                   : nullptr,
            .actions = m_parts.actions ? m_parts.actions(*m_card) : QList<QWidget*>{},
            .summary = m_parts.summary ? m_parts.summary(StackProjectCardView::rollup(*m_card, split),
                                                         m_card->hasRepo() ? RepoKnown::yes : RepoKnown::no)
                                       : nullptr,
            .openInTerminal = m_parts.openInTerminal};
        m_cardView = new StackProjectCardView(*m_card, std::move(options), m_panel);
        column->addWidget(m_cardView);
    } else {
        auto* text = new StyledLabel(untrackedText, GSFontStyles::sansStyle(12, GSFont::TextStyle::callout),
                                     StyledLabel::fixed(StackColor::faded(StackColor::stackPaper, 0.72)), m_panel);
        text->setObjectName(u"stackPeekUntracked"_s);
        text->setWrapping(0);
        text->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        column->setContentsMargins(peekMargin, peekMargin, peekMargin, peekMargin);
        column->addWidget(text);
    }
    m_badge->raise();
    place();
    if (hadKeyboard)
        setFocus(Qt::OtherFocusReason);
}

void StackPeek::place()
{
    const double scale = look().textScale;
    const int width = std::min(int(std::round(cardWidth * scale)), std::max(0, this->width() - 2 * peekMargin));
    const int room = std::max(0, this->height() - 2 * peekMargin);
    int height = 0;
    if (m_cardView)
        height = m_cardView->heightForWidth(width);
    else if (QLayout* layout = m_panel->layout())
        height = layout->hasHeightForWidth() ? layout->heightForWidth(width) : layout->sizeHint().height();
    height = std::min(height, room);
    const QRect panel((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    m_panel->setGeometry(panel);
    m_badge->move(panel.right() + 1 - badgeSide + badgeOffset, panel.top() - badgeOffset);
}

void StackPeek::close()
{
    m_state.looks().setStackPeekProjectID(std::nullopt);
}

bool StackPeek::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        place();
    // Escape is the peek's, not a shortcut's of the window below.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return KitWidget::event(event);
}

bool StackPeek::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedParent && event->type() == QEvent::Resize)
        setGeometry(m_watchedParent->rect());
    return KitWidget::eventFilter(watched, event);
}

bool StackPeek::focusNextPrevChild(bool next)
{
    TabCycle::move(TabCycle::stopsWithin(*this), next ? TabCycle::Step::next : TabCycle::Step::previous);
    return true;
}

void StackPeek::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    KitWidget::keyPressEvent(event);
}

void StackPeek::mousePressEvent(QMouseEvent* event)
{
    // Presses on the panel and the badge stay with them; one here is on the
    // backdrop.
    close();
    event->accept();
}

void StackPeek::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), look().palette.scrim);
}

void StackPeek::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    place();
}

void StackPeek::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    if (!event->spontaneous())
        setFocus(Qt::OtherFocusReason);
}

#include "moc_stack_peek.cpp"

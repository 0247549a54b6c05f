#include "ui/modal_shell.h"

#include "ui/gs_font.h"
#include "ui/hairline.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/modal_card_shadow.h"
#include "ui/palette_ground.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"
#include "ui/tab_cycle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const GSFont modalTitleStyle = GSFontStyles::monoStyle(10, GSFont::TextStyle::caption2, 0.09);
constexpr double cardRadius = 12;
// What the card leaves free of the window's height, above and below.
constexpr int cardMargin = 48;

// The card: the column colour, clipped to its rounded corners.
class ModalCard : public PaletteGround {
public:
    explicit ModalCard(QWidget* parent) : PaletteGround(&Palette::col, cardRadius, parent) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cardRadius, cardRadius);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
        PaletteGround::resizeEvent(event);
    }
};

// The outline drawn over the card's children, so rows on the sunk colour keep it.
class ModalCardOutline : public KitWidget {
public:
    explicit ModalCardOutline(QWidget* parent) : KitWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::strokeRoundedInside(painter, rect(), cardRadius, look().palette.rule);
    }
};

// "✕" at a fixed 15 pixels in the system font: ink under the pointer, dim otherwise.
class ModalCloseButton : public KitButton {
public:
    explicit ModalCloseButton(QWidget* parent) : KitButton(parent)
    {
        setObjectName(QStringLiteral("modalClose"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QSizeF size = KitPainting::textSize(glyph(), closeFont());
        return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Palette palette = look().palette;
        KitPainting::drawText(painter, rect(), glyph(), closeFont(), isHovering() ? palette.ink : palette.dim);
    }

private:
    static QString glyph() { return QStringLiteral("✕"); }
    static QFont closeFont()
    {
        QFont font;
        font.setPixelSize(15);
        return font;
    }
};

} // namespace

ModalShell::ModalShell(QString title, double width, std::function<void()> onDismiss, QWidget* parent)
    : KitWidget(parent), m_title(std::move(title)), m_width(width), m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("modalShell"));
    setFocusPolicy(Qt::StrongFocus);

    // Made first, so it lies under the card.
    m_shadow = new ModalCardShadow(this);
    m_card = new ModalCard(this);
    m_card->setObjectName(QStringLiteral("modalCard"));

    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(0);

    m_titleRow = new PaletteGround(&Palette::sunk, 0, m_card);
    m_titleLayout = new QHBoxLayout(m_titleRow);
    m_titleLayout->setContentsMargins(22, 16, 22, 16);
    auto* titleLabel =
        new StyledLabel(m_title.toUpper(), modalTitleStyle, StyledLabel::role(&Palette::dim), m_titleRow);
    titleLabel->setObjectName(QStringLiteral("modalTitle"));
    titleLabel->setElide(Qt::ElideRight);
    m_titleLayout->addWidget(titleLabel, 1);
    auto* close = new ModalCloseButton(m_titleRow);
    connect(close, &KitButton::clicked, this, &ModalShell::dismiss);
    m_titleLayout->addWidget(close, 0, Qt::AlignVCenter);
    m_cardLayout->addWidget(m_titleRow);
    m_cardLayout->addWidget(new Hairline(Qt::Horizontal, m_card));
    m_body = new QuietScroll(m_card);
    m_body->setObjectName(QStringLiteral("modalBody"));
    m_cardLayout->addWidget(m_body);
    m_footerRule = new Hairline(Qt::Horizontal, m_card);
    m_cardLayout->addWidget(m_footerRule);

    m_footerRow = new PaletteGround(&Palette::sunk, 0, m_card);
    m_footer = new QHBoxLayout(m_footerRow);
    m_footer->setContentsMargins(20, 14, 20, 14);
    m_footer->setSpacing(14);
    m_cardLayout->addWidget(m_footerRow);

    auto* outline = new ModalCardOutline(m_card);
    outline->setObjectName(QStringLiteral("modalOutline"));

    followParent();
}

void ModalShell::setHeader(QWidget* accessory)
{
    if (m_accessory)
        m_accessory->deleteLater();
    m_accessory = accessory;
    if (!accessory)
        return;
    accessory->setParent(m_titleRow);
    // The accessory sits 6 from the close control and may reach 6 into the
    // row's vertical padding.
    auto* holder = new QWidget(m_titleRow);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, -6, 6, -6);
    layout->addWidget(accessory);
    m_accessory = holder;
    m_titleLayout->insertWidget(1, holder, 0, Qt::AlignVCenter);
    placeCard();
}

void ModalShell::setContent(QWidget* content)
{
    // The scroll view deletes a body it held before.
    m_content = content;
    // A body whose height follows its width is held as tall as it is at the
    // card's width, as the card is sized, not at its least height: that is
    // its height at its narrowest, a chip to a row, and would scroll a body
    // that fits.
    if (content->hasHeightForWidth()) {
        QSizePolicy policy = content->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Ignored);
        content->setSizePolicy(policy);
    }
    // The body scrolls when the window is too short for all of it.
    m_body->setContent(content);
    content->installEventFilter(this);
    content->show();
    placeCard();
}

void ModalShell::setTitle(const QString& title)
{
    m_title = title;
    if (auto* label = findChild<StyledLabel*>(QStringLiteral("modalTitle")))
        label->setText(title.toUpper());
}

void ModalShell::setCardWidth(double width)
{
    m_width = width;
    placeCard();
}

void ModalShell::dismiss()
{
    if (m_onDismiss)
        m_onDismiss();
}

bool ModalShell::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType() || event->type() == QEvent::LayoutRequest)
        placeCard();
    if (event->type() == QEvent::ParentChange)
        followParent();
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return KitWidget::event(event);
}

bool ModalShell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedParent && event->type() == QEvent::Resize)
        setGeometry(m_watchedParent->rect());
    if ((watched == m_card || watched == m_content) && event->type() == QEvent::LayoutRequest) {
        placeCard();
        // A body that shows its fields only once it has what they need (a
        // list being read) hands them the keyboard the frame held meanwhile.
        if (hasFocus())
            if (QWidget* field = firstField())
                field->setFocus(Qt::OtherFocusReason);
    }
    return KitWidget::eventFilter(watched, event);
}

void ModalShell::followParent()
{
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parentWidget();
    if (m_watchedParent) {
        m_watchedParent->installEventFilter(this);
        setGeometry(m_watchedParent->rect());
    }
    m_card->installEventFilter(this);
}

void ModalShell::placeCard()
{
    const double scale = look().textScale;
    // Never wider than the window leaves: a wide modal at a large text scale
    // keeps its title, close control and footer in view.
    int width = int(std::round(m_width * scale));
    if (this->width() > 2 * cardMargin)
        width = std::min(width, this->width() - cardMargin);
    // A modal whose buttons stand in its body has no footer row, nor its rule.
    const bool hasFooter = m_footer->count() > 0;
    m_footerRow->setVisible(hasFooter);
    m_footerRule->setVisible(hasFooter);
    // The rows around the body, then the body as tall as it wants within what
    // the window leaves; beyond that it scrolls.
    const int chrome = m_titleRow->sizeHint().height() + (hasFooter ? m_footerRow->sizeHint().height() + 1 : 0) + 1;
    int body = 0;
    if (m_content)
        body = std::max(m_content->minimumHeight(), m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                                                   : m_content->sizeHint().height());
    body = std::clamp(body, 0, std::max(0, this->height() - cardMargin - chrome));
    if (m_body->height() != body)
        m_body->setFixedHeight(body);
    const int height = chrome + body;
    const QRect geometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    if (m_card->geometry() != geometry) {
        m_card->setGeometry(geometry);
        m_shadow->follow(geometry, cardRadius);
    }
    if (auto* outline = m_card->findChild<QWidget*>(QStringLiteral("modalOutline"))) {
        outline->setGeometry(m_card->rect());
        outline->raise();
    }
}

void ModalShell::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    placeCard();
}

void ModalShell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.scrim);
}

void ModalShell::mousePressEvent(QMouseEvent* event)
{
    // Presses inside the card land on the card's children, never here, except
    // in its gaps: those must not dismiss.
    if (!m_card->geometry().contains(event->position().toPoint()))
        dismiss();
    event->accept();
}

void ModalShell::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    // A window shown again by the desktop gets back the focus it had.
    if (!event->spontaneous())
        (firstField() ? firstField() : this)->setFocus(Qt::OtherFocusReason);
}

QWidget* ModalShell::firstField() const
{
    // The body's first text field in tab order, as Tab would reach it.
    for (QWidget* w = m_content ? m_content->nextInFocusChain() : nullptr; w && w != m_content;
         w = w->nextInFocusChain()) {
        if (m_content->isAncestorOf(w) && w->testAttribute(Qt::WA_InputMethodEnabled) && TabCycle::takesTab(w))
            return w;
    }
    return nullptr;
}

QList<QWidget*> ModalShell::tabStops() const
{
    // The frame's own stops, not the frame: it holds the keys only while no
    // control can. The title row's come first and the footer's last, as they
    // read, wherever the focus chain put a footer handed over from the body.
    QList<QWidget*> stops = TabCycle::stopsWithin(*this);
    std::ranges::stable_sort(stops, {}, [this](const QWidget* w) {
        return m_titleRow->isAncestorOf(w) ? 0 : m_footerRow->isAncestorOf(w) ? 2 : 1;
    });
    return stops;
}

bool ModalShell::focusNextPrevChild(bool next)
{
    // What lies under the backdrop is out of reach while the modal shows.
    TabCycle::move(tabStops(), next ? TabCycle::Step::next : TabCycle::Step::previous);
    return true;
}

void ModalShell::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        event->accept();
        return;
    }
    KitWidget::keyPressEvent(event);
}

#include "moc_modal_shell.cpp"

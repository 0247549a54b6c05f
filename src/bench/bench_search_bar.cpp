#include "bench/bench_search_bar.h"

#include "app/app_state.h"
#include "bench/bench_search.h"
#include "model/project.h"
#include "platform/store/model_context.h"
#include "ui/font_faces.h"
#include "ui/gs_font_modifier.h"
#include "ui/hairline.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/styled_label.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The bar's two glyphs keep their 11-pixel size at every text scale.
constexpr double searchGlyphSize = 11;

class SearchGlyph : public KitButton {
public:
    SearchGlyph(QChar glyph, const char* face) : m_glyph(glyph), m_face(QString::fromLatin1(face))
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::drawText(painter, rect(), QString(m_glyph), GSFont::platformFont(m_face, searchGlyphSize),
                              look().palette.dim);
    }

private:
    QChar m_glyph;
    QString m_face;
};

} // namespace

BenchSearchBar::BenchSearchBar(AppState& state, ModelContext& context, QWidget* parent)
    : QWidget(parent), m_state(state), m_context(context)
{
    setObjectName(QStringLiteral("benchSearchBar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(30, 8, 30, 8);
    row->setSpacing(8);
    outer->addLayout(row);
    outer->addWidget(new Hairline(Qt::Horizontal));

    auto* magnifier = new SearchGlyph(QChar(0xF002), FontFaces::iconSolid);
    magnifier->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(magnifier);

    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("benchQuery"));
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Projects, tasks and notes"));
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.search().setBenchQuery(text); });
    auto* escape = new QAction(m_field);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WidgetShortcut);
    connect(escape, &QAction::triggered, this, &BenchSearchBar::close);
    m_field->addAction(escape);
    row->addWidget(m_field, 1);

    m_count = new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::dim));
    m_count->setObjectName(QStringLiteral("matchCount"));
    m_count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_count);

    // The free icon set has its cross in the solid cut only.
    auto* closer = new SearchGlyph(QChar(0xF00D), FontFaces::iconSolid);
    closer->setObjectName(QStringLiteral("closeSearch"));
    closer->setToolTip(QStringLiteral("Close the search  esc"));
    closer->setAccessibleName(QStringLiteral("Close the search"));
    closer->setCursor(Qt::PointingHandCursor);
    connect(closer, &KitButton::clicked, this, &BenchSearchBar::close);
    row->addWidget(closer);

    connect(&m_state.search(), &BenchQuery::benchQueryChanged, this, &BenchSearchBar::present);
    connect(&m_context, &ModelContext::changed, this, &BenchSearchBar::present);
    connect(&m_state.search(), &BenchQuery::benchSearchFocusChanged, this, [this] {
        if (isVisible())
            m_field->setFocus();
    });
    restyle();
    present();
}

void BenchSearchBar::close()
{
    m_state.search().setBenchQuery(std::nullopt);
}

void BenchSearchBar::present()
{
    const std::optional<QString> query = m_state.search().benchQuery();
    if (m_field->text() != query.value_or(QString()))
        m_field->setText(query.value_or(QString()));
    const bool counts = query && !query->isEmpty();
    m_count->setVisible(counts);
    if (counts) {
        const QList<Project*> projects = m_context.fetch<Project>().value_or(QList<Project*>{});
        m_count->setText(BenchSearch::countText(BenchSearch::matchCount(projects, query)));
    }
}

void BenchSearchBar::restyle()
{
    const Look look = LookScope::of(this);
    m_field->setFont(GSFontModifier{GSFont::body, look.textScale}.font());
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; }").arg(look.palette.ink.name()));
}

bool BenchSearchBar::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType()) {
        restyle();
        update();
    }
    return QWidget::event(event);
}

void BenchSearchBar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), LookScope::of(this).palette.col);
}

void BenchSearchBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_field->setFocus();
}

#include "moc_bench_search_bar.cpp"

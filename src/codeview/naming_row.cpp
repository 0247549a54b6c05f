/*
 * Lays out and paints one tree line in which an item is named: a glyph and a field, with an
 * optional refusal wrapped below. The field's callbacks pass the typed text or the cancel to the
 * workspace, and a later state of the naming comes in through setNaming, which does not touch the
 * text. The height and the painting both take the refusal's place from problemRect, so the room
 * asked for matches what is drawn.
 */
#include "codeview/naming_row.h"

#include "codeview/name_field.h"
#include "codeview/sidebar_row_painter.h"
#include "ui/gs_font.h"
#include "ui/look_scope.h"
#include "ui/status_colors.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr double namingPadding = 3;
constexpr double namingFieldHeight = 16;
constexpr double namingTrailing = 16;
// The refusal starts under the field: past the chevron slot, the glyph and
// the gaps between them.
constexpr double namingProblemInset = 30;

// The last part of the path that is not empty, so "src/app" and "src/app/" both give "app". A
// naming without a path starts with an empty field.
QString currentName(const CodeWorkspace::Naming& naming)
{
    return naming.path ? naming.path->section(u'/', -1, -1, QString::SectionSkipEmpty) : QString();
}

} // namespace

NamingRow::NamingRow(CodeWorkspace& workspace, const CodeWorkspace::Naming& naming, int depth, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_naming(naming), m_depth(depth),
      m_field(new NameField(currentName(naming), this))
{
    // Copied into the callbacks, so each commit or cancel names the naming this row was made for,
    // whatever m_naming holds by then.
    const QUuid id = naming.id;
    m_field->commit = [this, id](const QString& text, NameField::End end) {
        m_workspace.commitNaming(
            text, end == NameField::End::returned ? CodeWorkspace::NamingEnd::returned : CodeWorkspace::NamingEnd::left,
            id);
    };
    m_field->cancel = [this, id] { m_workspace.cancelNaming(id); };
    restyle();
}

void NamingRow::setNaming(const CodeWorkspace::Naming& naming, int depth)
{
    if (naming == m_naming && depth == m_depth)
        return;
    m_naming = naming;
    m_depth = depth;
    updateGeometry();
    // A new depth moves the field's left edge even when the row keeps its size, and then no resize
    // event would come. The handler ignores its argument, so null will do.
    resizeEvent(nullptr);
    update();
}

bool NamingRow::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        restyle();
    return KitWidget::event(event);
}

void NamingRow::restyle()
{
    const Palette& palette = look().palette;
    QPalette colours = m_field->palette();
    colours.setColor(QPalette::Base, palette.card);
    colours.setColor(QPalette::Text, palette.ink);
    m_field->setPalette(colours);
}

QRectF NamingRow::problemRect(int width) const
{
    const double left = SidebarRowPainter::indent(m_depth) + namingProblemInset;
    const double top = namingPadding + namingFieldHeight + namingPadding;
    // The empty rectangle still carries the top, 3 + 16 + 3 = 22, from which heightForWidth gets a
    // plain row's height of 25.
    if (!m_naming.problem)
        return {left, top, 0, 0};
    const double room = std::max(1.0, width - left - namingTrailing);
    // Measured in the font and with the wrapping that paintEvent uses, in a box too tall to limit
    // the lines; if the two differed, the refusal could be cut off.
    const QRectF lines = QFontMetricsF(styled(GSFont::small).font())
                             .boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, *m_naming.problem);
    return {left, top, room, std::ceil(lines.height())};
}

int NamingRow::heightForWidth(int width) const
{
    const QRectF problem = problemRect(width);
    return int(std::ceil(problem.bottom() + namingPadding));
}

QSize NamingRow::sizeHint() const
{
    // Before the row is laid out its width may be tiny, and a refusal wrapped to that would ask
    // for a very tall row.
    return {200, heightForWidth(std::max(width(), 200))};
}

void NamingRow::resizeEvent(QResizeEvent*)
{
    const double left = SidebarRowPainter::nameLeft(m_depth);
    m_field->setGeometry(
        QRectF(left, namingPadding, std::max(1.0, width() - left - namingTrailing), namingFieldHeight).toRect());
}

void NamingRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look shown = look();
    SidebarRowPainter::paintGlyph(painter, QRectF(0, namingPadding, width(), namingFieldHeight), m_depth,
                                  m_naming.item == ItemKind::folder ? SidebarRowPainter::Glyph::closedFolder
                                                                    : SidebarRowPainter::Glyph::file,
                                  shown);
    if (!m_naming.problem)
        return;
    painter.setFont(styled(GSFont::small).font());
    painter.setPen(themeRed(shown.theme));
    painter.drawText(problemRect(width()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, *m_naming.problem);
}

#include "moc_naming_row.cpp"

#include "terminal/terminal_styles.h"

#include <QColor>

#include <cstring>

std::size_t StyleHash::operator()(const TerminalStyle& style) const
{
    return std::hash<std::uint64_t>{}((std::uint64_t(style.foreground) << 32 | style.background) ^
                                      (std::uint64_t(style.flags) << 56) ^
                                      (std::uint64_t(std::uint16_t(style.foregroundIndex)) << 40) ^
                                      std::uint64_t(std::uint16_t(style.backgroundIndex)) << 20);
}

namespace {

// Below this many styles the table is never gone over for unused ones.
constexpr std::uint32_t stylesLeastCollected = 0x10000;

} // namespace

TerminalStyles::TerminalStyles(VTermState* state)
    : m_state(state), m_styles(TerminalStyle{}, limit, stylesLeastCollected)
{
}

TerminalStyle TerminalStyles::of(const VTermScreenCell& cell) const
{
    TerminalStyle style;
    style.flags = 0;
    const auto colour = [this](VTermColor colour, QRgb& rgb, std::int16_t& index) {
        index = VTERM_COLOR_IS_INDEXED(&colour) ? std::int16_t(colour.indexed.idx) : std::int16_t(-1);
        vterm_state_convert_color_to_rgb(m_state, &colour);
        rgb = qRgb(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
    };
    if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))
        style.flags |= TerminalStyle::defaultBackground;
    else
        colour(cell.bg, style.background, style.backgroundIndex);
    // The engine erases with the whole pen; an erased cell takes only its
    // background, as xterm's do.
    if (cell.chars[0] == 0) {
        style.flags |= TerminalStyle::defaultForeground;
        return style;
    }
    if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg))
        style.flags |= TerminalStyle::defaultForeground;
    else
        colour(cell.fg, style.foreground, style.foregroundIndex);
    if (cell.attrs.bold)
        style.flags |= TerminalStyle::bold;
    if (cell.attrs.italic)
        style.flags |= TerminalStyle::italic;
    if (cell.attrs.underline)
        style.flags |= TerminalStyle::underline;
    if (cell.attrs.reverse)
        style.flags |= TerminalStyle::reverse;
    if (cell.attrs.strike)
        style.flags |= TerminalStyle::strike;
    return style;
}

void TerminalStyles::collect(const Used& used)
{
    m_styles.collect(used);
    m_penStyles.reset();
    m_knownCount = 0;
    m_nextKnown = 0;
}

void TerminalStyles::setPen(VTermAttr attribute, const VTermValue& value)
{
    m_penStyles.reset();
    switch (attribute) {
    case VTERM_ATTR_BOLD:
        m_pen.attrs.bold = unsigned(value.boolean);
        break;
    case VTERM_ATTR_UNDERLINE:
        m_pen.attrs.underline = unsigned(value.number);
        break;
    case VTERM_ATTR_ITALIC:
        m_pen.attrs.italic = unsigned(value.boolean);
        break;
    case VTERM_ATTR_BLINK:
        m_pen.attrs.blink = unsigned(value.boolean);
        break;
    case VTERM_ATTR_REVERSE:
        m_pen.attrs.reverse = unsigned(value.boolean);
        break;
    case VTERM_ATTR_STRIKE:
        m_pen.attrs.strike = unsigned(value.boolean);
        break;
    case VTERM_ATTR_FONT:
        m_pen.attrs.font = unsigned(value.number);
        break;
    case VTERM_ATTR_FOREGROUND:
        m_pen.fg = value.color;
        break;
    case VTERM_ATTR_BACKGROUND:
        m_pen.bg = value.color;
        break;
    case VTERM_N_ATTRS:
        break;
    }
}

TerminalStyles::Pen TerminalStyles::pen()
{
    if (m_penStyles)
        return *m_penStyles;
    // Compared as bytes: a colour's unused bytes may differ, which only
    // misses a pen known.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (std::size_t at = 0; at < m_knownCount; ++at) {
        const KnownPen& known = m_known[at];
        if (same(known.attrs, m_pen.attrs) && same(known.foreground, m_pen.fg) && same(known.background, m_pen.bg)) {
            m_penStyles = known.styles;
            return known.styles;
        }
    }
    VTermScreenCell written = m_pen;
    written.chars[0] = U'x';
    const std::uint32_t erased = index(of(m_pen));
    m_penStyles = Pen{.written = index(of(written)), .erased = erased};
    // A pen that found the table full is asked again after a collection.
    if (m_styles.full())
        return *m_penStyles;
    m_known[m_nextKnown] = {.attrs = m_pen.attrs, .foreground = m_pen.fg, .background = m_pen.bg, .styles = *m_penStyles};
    m_nextKnown = (m_nextKnown + 1) % knownPens;
    m_knownCount = std::max(m_knownCount, m_nextKnown == 0 ? knownPens : m_nextKnown);
    return *m_penStyles;
}

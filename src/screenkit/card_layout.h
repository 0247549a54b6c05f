#pragma once

#include "ui/look.h"

#include <array>

// Where a planning card's text and marks stand at a width (or only how high a
// wrapped text is). Layouts ask for the height again and again while they
// settle, at the width the widget hints and at the width it is given in
// turn, and every paint needs the boxes; measuring text is the cost, so the
// layout is measured once per width and look, and the last two measured are
// kept, until `forget`.
template <typename Layout> class CardLayout {
public:
    template <typename Measure> const Layout& at(int width, const Look& look, Measure&& measure) const
    {
        for (const Kept& kept : m_kept)
            if (kept.width == width && kept.look == look)
                return kept.layout;
        Kept& replaced = m_kept[m_older];
        m_older = 1 - m_older;
        replaced.layout = measure();
        replaced.width = width;
        replaced.look = look;
        return replaced.layout;
    }
    // The card's text changed: the next layout is measured again.
    void forget()
    {
        for (Kept& kept : m_kept)
            kept.width = -1;
    }

private:
    struct Kept {
        int width = -1;
        Look look;
        Layout layout;
    };
    mutable std::array<Kept, 2> m_kept;
    mutable size_t m_older = 0;
};

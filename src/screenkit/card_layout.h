#pragma once

#include "ui/look.h"

// Where a planning card's text and marks stand at a width, or how tall a text
// of the board is. Layouts ask for the height again and again while they
// settle, and every paint needs the boxes; measuring text is the cost, so the
// layout is measured once per width and look, until `forget`.
template <typename Layout> class CardLayout {
public:
    template <typename Measure> const Layout& at(int width, const Look& look, Measure&& measure) const
    {
        if (width != m_width || look != m_look) {
            m_layout = measure();
            m_width = width;
            m_look = look;
        }
        return m_layout;
    }
    // The card's text changed: the next layout is measured again.
    void forget() { m_width = -1; }

private:
    mutable int m_width = -1;
    mutable Look m_look;
    mutable Layout m_layout;
};

#pragma once

#include <QString>

class QMessageBox;

// Shows words that come from outside the app (a peer, a forge, the account,
// an agent, a server, a name on disk) as typed. A message box and a tooltip
// take anything that looks like markup for markup, so such a string could
// otherwise draw pictures, links or bold text of its own choosing.
class OutsideText {
public:
    // Makes a message box's text and informative text plain; call it after
    // both are set, as the box makes its informative label only then.
    static void plain(QMessageBox& box);

    // The tooltip text that shows `text` as typed: text that would be read as
    // markup is turned into markup that draws it, anything else stays as is.
    static QString tip(const QString& text);

    // Makes every widget's own tooltip show through tip(), once for the app.
    static void installTips();
};

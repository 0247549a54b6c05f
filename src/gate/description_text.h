#pragma once

#include <QString>
#include <QUrl>

// A change's description as the gate shows it: the start of the body read as
// inline Markdown (emphasis, strong, code spans, strikethrough, links and
// autolinks; no blocks), with every other character shown as typed and line
// breaks kept. The body comes from the forge and so from anyone: nothing in
// it becomes markup except through this reading, and only links the bench
// may follow stay links.
namespace DescriptionText {

// Characters of the body that are shown.
inline constexpr qsizetype shownLength = 4000;

// Rich text for a label, its links in `linkColour`, its lines `lineHeight`
// pixels apart.
QString html(const QString& body, const QString& linkColour, double lineHeight);

// Links of the web, mail and the app's own scheme stay links; any other
// scheme is shown as its text.
bool keepsLink(const QUrl& url);

} // namespace DescriptionText

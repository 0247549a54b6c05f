#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Finding the links a user pasted into free text: full addresses with a
// scheme, "www." addresses (read as http) and mail addresses (read as mailto).
namespace LinkText {

struct Match {
    qsizetype start = 0;
    qsizetype length = 0;
    QUrl url;

    friend bool operator==(const Match&, const Match&) = default;
};

// Every link in the text, in order.
QList<Match> matches(const QString& text);

// The distinct web links (http and https, compared lower-cased) in order of
// first appearance.
QList<QUrl> links(const QString& text);

// The text as rich text in which every web link, each time it occurs, is a
// clickable, underlined anchor; everything else stays plain.
QString linkedText(const QString& text);

} // namespace LinkText

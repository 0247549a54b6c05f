#pragma once

#include <QString>
#include <QStringView>

// The longest run of characters that every match of the ICU regular
// expression `regex` holds, as written, read from its outermost level only:
// groups, classes, optional characters and escapes that are not plain
// punctuation end a run. Empty where no run is sure: the pattern has an
// alternation or inline flags (which may change case or spacing), quotes
// with "\Q", or anything this reading does not know.
QString requiredLiteral(QStringView regex);

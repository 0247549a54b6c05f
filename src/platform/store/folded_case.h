#pragma once

#include <QString>
#include <QStringView>

// Text with every character's case folded one character at a time, as
// QString::compare with Qt::CaseInsensitive folds it: two texts are equal
// ignoring case exactly when their folded forms are equal.
QString foldedCase(QStringView text);

// The SQL function every store connection offers over foldedCase, so that a
// query compares texts ignoring case as the code around it does:
// `casefold("name") = ?1` with the folded name bound.
inline constexpr char foldedCaseFunction[] = "casefold";

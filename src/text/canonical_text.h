#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Text under Unicode canonical equivalence: two texts are the same when their
// NFC forms are, so a precomposed letter equals the letter followed by its
// combining mark.
namespace CanonicalText {

// The NFC form of the text, or nothing when the text already is in NFC.
std::optional<QString> recomposed(QStringView text);

bool equal(QStringView a, QStringView b);

} // namespace CanonicalText

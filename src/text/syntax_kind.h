#pragma once

#include <QHashFunctions>

#include <array>

// What a coloured stretch of source text is. The theme gives each kind its
// colour; the editor keys its colours by kind.
enum class SyntaxKind { keyword, string, comment, number, type, function, property, constant, tag };

// Every kind, in declaration order.
inline constexpr std::array<SyntaxKind, 9> allSyntaxKinds = {
    SyntaxKind::keyword,  SyntaxKind::string,   SyntaxKind::comment,  SyntaxKind::number, SyntaxKind::type,
    SyntaxKind::function, SyntaxKind::property, SyntaxKind::constant, SyntaxKind::tag,
};

// Lets a kind key a QHash, as the editor's colour map does.
inline size_t qHash(SyntaxKind kind, size_t seed = 0) noexcept
{
    return qHash(int(kind), seed);
}

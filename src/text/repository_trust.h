#pragma once

// Whether the user lets a repository's own code run on this machine. Checks
// that could run code found in the repository (its TypeScript compiler) do so
// only for a trusted one.
enum class RepositoryTrust { notTrusted, trusted };

#pragma once

#include "model/upgrade_step.h"
#include "stack/stack_error.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <expected>
#include <optional>

struct CardPackage;

// The exact shell command line that upgrades a package with its registry's
// package manager, for people to copy and agents to run. Names and versions come
// from the hosted account, so each is checked before it goes on a line: one that
// starts with "-" (an option to the tool) or breaks its registry's naming rules
// is refused, and every word is quoted so it reaches the tool as one argument.
struct UpgradeCommand {
    // The word as a POSIX shell reads it back: bare when it holds only letters,
    // digits and _ @ . / + : = - (and starts with none of + : = -), otherwise in
    // single quotes with each ' and \ closed out ('\'' and '\\').
    static QString shellQuote(QStringView word);

    // "npm install", "pip install", "composer require", "bundle update",
    // "cargo update -p … --precise", "dotnet add package … --version" or
    // "go get" for the step's name and target; for another registry the bare
    // name@version word.
    static std::expected<QString, StackError> command(const UpgradeStep& step, const QString& registry);
    // Whether the registry has a package manager whose line command() writes;
    // for any other it gives only the name@version word.
    static bool hasManager(const QString& registry);

    // One line for the cards of a registry with a target: every npm package in
    // one "npm install"; for another registry only a single card's own line.
    // None when no card qualifies, two or more qualify outside npm, or any
    // qualifying card is refused.
    static std::optional<QString> batchCommand(const QList<CardPackage>& cards, const QString& registry);
};

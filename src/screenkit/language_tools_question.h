#pragma once

#include "lsp/language_trust.h"
#include "ui/strip_frame.h"

#include <functional>

// The strip that asks whether language tools may run for a repository or
// folder: "Not now" refuses them, "Run them" allows them.
class LanguageToolsQuestion : public StripFrame {
    Q_OBJECT

public:
    LanguageToolsQuestion(const QString& repository, std::function<void(LanguageTrust::Answer)> answer,
                          QWidget* parent = nullptr);

    static QString text(const QString& repository);
};

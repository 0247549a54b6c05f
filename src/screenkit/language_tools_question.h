#pragma once

#include "ui/strip_frame.h"

#include <functional>

// The strip that asks whether language tools may run for a repository or
// folder: "Not now" answers false, "Run them" true.
class LanguageToolsQuestion : public StripFrame {
    Q_OBJECT

public:
    LanguageToolsQuestion(const QString& repository, std::function<void(bool)> answer, QWidget* parent = nullptr);

    static QString text(const QString& repository);
};

#pragma once

#include "ui/kit_widget.h"

#include <functional>

// The strip that asks whether language tools may run for a repository or
// folder: "Not now" answers false, "Run them" true.
class LanguageToolsQuestion : public KitWidget {
    Q_OBJECT

public:
    LanguageToolsQuestion(const QString& repository, std::function<void(bool)> answer, QWidget* parent = nullptr);

    static QString text(const QString& repository);

protected:
    void paintEvent(QPaintEvent* event) override;
};

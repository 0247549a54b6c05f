#pragma once

#include "forge/commit_pipeline.h"
#include "ui/kit_button.h"

#include <QUrl>

#include <optional>

// The gate header's link to the preview deployment of the change's head: the
// preview once it is up, else its build log. A click asks for the target to be
// opened; without a target the link is disabled.
class PreviewLink : public KitButton {
    Q_OBJECT
public:
    using Deployment = CommitPipeline::Deployment;

    explicit PreviewLink(Deployment deployment, QWidget* parent = nullptr);

    // Deployed, with an address to open.
    static bool isOpenable(const Deployment& deployment);
    // The preview when openable, else the log, else whatever address there is.
    static std::optional<QUrl> target(const Deployment& deployment);
    static QString label(const Deployment& deployment);
    // The preview's host, or where the build log is.
    static QString helpText(const Deployment& deployment, const QUrl& target);
    // Whether the pointer rests on the link.
    enum class Pointer { away, over };
    static QColor tint(const Deployment& deployment, Pointer pointer, Theme theme, const Palette& palette);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void openRequested(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Deployment m_deployment;
};

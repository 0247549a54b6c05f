#pragma once

#include "ui/kit_widget.h"

#include <QStringList>

#include <functional>
#include <optional>

#include <expected>

class QVBoxLayout;

// The list of branches a change may be merged into instead of its base. It
// asks for the branches once, when it is made, and shows them, why they could
// not be listed, or that there is no other branch; a click on a name chooses
// it.
class BasePicker : public KitWidget {
    Q_OBJECT
public:
    using Bases = std::expected<QStringList, QString>;
    using Load = std::function<void(std::function<void(Bases)>)>;

    BasePicker(Load load, std::function<void(const QString& base)> choose, QWidget* parent = nullptr);

    // Absent until the branches came back.
    const std::optional<QStringList>& bases() const { return m_bases; }
    const std::optional<QString>& problem() const { return m_problem; }
    // The names shown, in order.
    QStringList shownNames() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void fitToContent();

    std::function<void(const QString&)> m_choose;
    std::optional<QStringList> m_bases;
    std::optional<QString> m_problem;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
};

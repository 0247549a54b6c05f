#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// A GitHub or GitLab account linked to the hosted account; which forge is set
// by the table the row came from.
struct TavrinLinkedAccount {
    enum class Provider { github, gitlab };

    QUuid id;
    Provider provider = Provider::github;
    QString username;
    std::optional<QString> accountType;
    std::optional<QDateTime> since;

    friend bool operator==(const TavrinLinkedAccount&, const TavrinLinkedAccount&) = default;
};

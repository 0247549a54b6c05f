#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace MacLink {

// A phone or browser the user allowed on this computer, as the keychain keeps
// it (read and written with record_coding.h). Its signing key checks every
// request it sends; without an agreement key nothing can be sealed for it,
// so it is not admitted until it pairs again.
struct Device {
    QString id;
    QString name;
    QString kind;
    // Base64 of the X9.63 points.
    QString key;
    QDateTime added;
    std::optional<QString> agreementKey;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("id"), id);
        coder(QStringLiteral("name"), name);
        coder(QStringLiteral("kind"), kind);
        coder(QStringLiteral("key"), key);
        coder(QStringLiteral("added"), added);
        coder(QStringLiteral("agreementKey"), agreementKey);
    }
    bool operator==(const Device&) const = default;
};

} // namespace MacLink

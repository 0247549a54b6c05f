#pragma once

#include <QString>

// Why the stack refused a request: a package name or version from the hosted
// account that cannot safely go on a command line.
struct StackError {
    enum class Kind { refusedName, refusedVersion };

    Kind kind;
    QString text;
    QString registry;

    QString message() const;

    friend bool operator==(const StackError&, const StackError&) = default;
};

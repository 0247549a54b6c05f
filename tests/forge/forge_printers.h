#pragma once

#include "forge/client_error.h"

#include <QString>

#include <ostream>

// Readable failures: the error's kind and sentence, texts as UTF-8.
inline void PrintTo(const ClientError& error, std::ostream* out)
{
    *out << "ClientError(" << int(error.kind) << ": " << error.message().toStdString() << ")";
}

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

#pragma once

#include <QStringView>
#include <QUrl>

class Defaults;

// The http(s) address stored under `key`, or `absent` when there is none or
// the stored text is not such an address.
QUrl configuredAddress(const Defaults& defaults, QStringView key, QStringView absent);

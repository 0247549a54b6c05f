#pragma once

#include "screenkit/address_opener.h"

#include <QWidget>

class DeployStripRow;
class DeployWatch;

// The band at the foot of every bench window with one line per watched commit,
// newest on top, under a rule. With nothing watched it takes no room at all.
class DeployStrip : public QWidget {
    Q_OBJECT
public:
    explicit DeployStrip(DeployWatch& watch, QWidget* parent = nullptr);

    void setAddressOpener(AddressOpener opener);
    QList<DeployStripRow*> rows() const;

private:
    void follow();

    DeployWatch& m_watch;
    AddressOpener m_opener;
};

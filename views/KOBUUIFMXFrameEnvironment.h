#pragma once

#include "KOBUUIHandlerFMX.h"

class QLabel;
class TKOBUModelEnvironment;

// The greeting page of the environment scope: the user's name, the time of the previous
// login and the administrator mark.
class TKOBUFMXFrameEnvironment : public TKOBUFMXFrame
{
    Q_OBJECT

public:
    explicit TKOBUFMXFrameEnvironment(QWidget *AOwner = nullptr);

    // The module's model under the empty key, or none.
    TKOBUModelEnvironment *Env() const;

    void Model2Frame() override;

    QLabel *Label2 = nullptr;
};

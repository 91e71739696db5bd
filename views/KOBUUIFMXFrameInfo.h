#pragma once

#include "KOBUUIHandlerFMX.h"

class QPlainTextEdit;
class TKOBUModelInfo;

// Program information: the release notes of the newest program version.
class TKOBUFMXFrameInfo : public TKOBUFMXFrame
{
    Q_OBJECT

public:
    explicit TKOBUFMXFrameInfo(QWidget *AOwner = nullptr);

    // The module's model under the empty key, or none.
    TKOBUModelInfo *Info() const;

    void Model2Frame() override;

    QPlainTextEdit *Memo1 = nullptr;
};

/*
 * Builds a greeting page and fills its one label from the environment model. The constructor lays
 * out the widgets once; each Model2Frame call then composes the whole text anew from the model's
 * settings, so nothing of an earlier text remains. Without such a model the label keeps what it
 * had.
 */
#include "KOBUUIFMXFrameEnvironment.h"

#include "KOBUDateFormat.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModuleBase.h"
#include "KOBUScaling.h"

#include <QLabel>
#include <QVBoxLayout>

TKOBUFMXFrameEnvironment::TKOBUFMXFrameEnvironment(QWidget *AOwner)
    : TKOBUFMXFrame(AOwner)
{
    PanelHeader->setVisible(false);
    PanelData->setAutoFillBackground(true);
    PanelData->setStyleSheet(QStringLiteral("#PanelData { background: #077568; }"));

    QWidget *heading = CreateKOBUHeading(PanelData);

    Label2 = new QLabel(PanelData);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    QFont font = Label2->font();
    font.setPixelSize(20);
    Label2->setFont(font);

    auto *band = new QWidget(PanelData);
    band->setObjectName(QStringLiteral("TopBand"));
    band->setFixedHeight(105);

    auto *layout = new QVBoxLayout(PanelData);
    layout->addWidget(band);
    layout->addWidget(heading);
    // Spare height is shared 1 to 2 above and below the label: 300 spare pixels put 100 above it
    // and 200 below.
    layout->addStretch(1);
    layout->addWidget(Label2, 0, Qt::AlignCenter);
    layout->addStretch(2);
}

TKOBUModelEnvironment *TKOBUFMXFrameEnvironment::Env() const
{
    // A model of another class gives null just as a missing module does, so callers have one
    // pointer to test.
    return Module() ? qobject_cast<TKOBUModelEnvironment *>(Module()->Models().Value(QString()))
                    : nullptr;
}

void TKOBUFMXFrameEnvironment::Model2Frame()
{
    TKOBUFMXFrame::Model2Frame();
    TKOBUModelEnvironment *env = Env();
    if (!env)
        return;
    const TKOBUModelSettings *settings = env->ModelSettings();
    QString text = QStringLiteral("Hallo \r\n") + settings->UserName + QStringLiteral("\r\n\r\n");
    // A LastLogon of 0 or less leaves the login line out, so the greeting is followed directly by
    // the administrator mark, if any.
    if (settings->LastLogon > 0)
        text += QStringLiteral("letzter Login am ") +
                FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"), settings->LastLogon);
    if (env->IsAdmin)
        text += QStringLiteral("\r\n\r\n") + QStringLiteral("(ADMIN-LOGIN)");
    Label2->setText(text);
    Label2->adjustSize();
}

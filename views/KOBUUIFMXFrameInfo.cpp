/*
 * Shows the release notes of the module's info model in a read-only text field, which Model2Frame
 * refills from scratch on each call.
 */
#include "KOBUUIFMXFrameInfo.h"

#include "KOBUModelEnvironment.h"
#include "KOBUModuleBase.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TKOBUFMXFrameInfo::TKOBUFMXFrameInfo(QWidget *AOwner)
    : TKOBUFMXFrame(AOwner)
{
    ButtonSave->setVisible(false);

    auto *caption = new QLabel(QStringLiteral("Release-Notes"), PanelData);
    caption->setObjectName(QStringLiteral("Label2"));
    Memo1 = new QPlainTextEdit(PanelData);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);

    auto *layout = new QVBoxLayout(PanelData);
    layout->addWidget(caption);
    layout->addWidget(Memo1, 1);
}

TKOBUModelInfo *TKOBUFMXFrameInfo::Info() const
{
    return Module() ? qobject_cast<TKOBUModelInfo *>(Module()->Models().Value(QString())) : nullptr;
}

void TKOBUFMXFrameInfo::Model2Frame()
{
    TKOBUFMXFrame::Model2Frame();
    // Emptied before the model is looked up, so that old notes do not stay when there is no info
    // model.
    Memo1->clear();
    if (const TKOBUModelInfo *info = Info()) {
        // Every kind of line break makes a line.
        QString text = info->ReleaseNotes;
        // Pairs go first: "a\r\nb" becomes "a\nb", while replacing single "\r" first would give
        // "a\n\nb", an extra blank line.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        Memo1->setPlainText(text);
    }
}

#pragma once

#include "KOBUShowCheck.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TKOBUModuleBase;
class TKOBUModuleTournamentVersion;

// The report of a show's check: the findings grouped by area, each heading with its count,
// a Fehler in red, a Hinweis in grey. A double click or Enter on a finding hands it to
// OnSelect; "Erneut prüfen" asks Recheck for the findings again. The dialog is not modal,
// so the organiser can fix one finding after the other with the list beside.
class TKOBUShowCheckDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TKOBUShowCheckDlg(QWidget *AOwner = nullptr);

    // Shows aFindings; the former list goes.
    void SetFindings(const QList<TKOBUShowFinding> &aFindings);
    const QList<TKOBUShowFinding> &Findings() const { return fFindings; }

    // Called with the finding chosen by double click or Enter.
    std::function<void(const TKOBUShowFinding &)> OnSelect;
    // Gives the findings anew; without it "Erneut prüfen" is hidden.
    std::function<QList<TKOBUShowFinding>()> Recheck;

    QLabel *LabelSummary = nullptr;
    QTreeWidget *TreeFindings = nullptr;
    QPushButton *ButtonRecheck = nullptr;
    QPushButton *ButtonClose = nullptr;

    // The colours of the two severities.
    static QColor SeverityColour(TKOBUFindingSeverity aSeverity);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Choose(QTreeWidgetItem *aItem);

    QList<TKOBUShowFinding> fFindings;
};

// The module of aVersion in which aFinding is fixed: the general data, the address, the
// text, the fees, the officials or the competition's own module; none when it is gone.
TKOBUModuleBase *ModuleForFinding(const TKOBUModuleTournamentVersion *aVersion,
                                  const TKOBUShowFinding &aFinding);

#pragma once

#include <QIcon>
#include <QString>

class QAbstractButton;
class QPushButton;
class QWidget;

// Captions and pictures of the views, in one place.
namespace KOBUCaptions {

// Gives aButton the caption of a small HTML text (<FONT size=".."> and <b>): the visible
// text with the tags removed, entities decoded and blanks and line ends trimmed, in the
// markup's size (pixels) and weight. Without a size the button keeps its font size.
void SetMiniHTMLCaption(QAbstractButton *aButton, const QString &aHtml);

// The standard icon standing for a picture named as in the original design
// ("Arrow2 Down.png", "Folder.png", "Document2.png", ...), a drawn green plus for "Plus.png",
// green minus for "Minus.png" and red minus for "MinusRed.png"; a plain document icon for a
// name not known.
QIcon PictureIcon(const QString &aPictureName);

// A button of a view's button column: 40 pixels high, the picture's icon and the
// caption of the small HTML text.
QPushButton *SideButton(const QString &aName, const QString &aCaption, const QString &aPicture,
                        QWidget *aParent);

} // namespace KOBUCaptions

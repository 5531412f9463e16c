// The services of CRVCommon that need Qt Gui (the desktop, images): they live in the widgets'
// library, so that the batch, which uses only the others, does not load Qt Gui.
#include <QDesktopServices>
#include <QImage>
#include <QUrl>

#include "brasken_common/CRVCommon.h"

void CRVCommon::findAndShellExecute(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QImage CRVCommon::loadBitmapFile(const QString& path) {
    QImage image;
    image.load(path, "BMP");
    return image;
}

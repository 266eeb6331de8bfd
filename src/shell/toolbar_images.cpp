/*
 * Paints each icon with QPainter on a fresh transparent 16 x 16 pixmap, so no image files are
 * needed. Nothing is cached: each call draws and returns a new icon.
 */
#include "shell/toolbar_images.h"

#include <QPainter>
#include <QPixmap>

namespace tolven::shell {

namespace {

QPixmap blank() {
    QPixmap p(16, 16);
    // A new QPixmap holds undefined pixels, so the fill must come before any drawing.
    p.fill(Qt::transparent);
    return p;
}

} // namespace

QIcon open_icon() {
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setPen(QColor(96, 64, 0));
    p.setBrush(QColor(240, 200, 80));
    // The outline adds one pixel to each side length: this one covers x 1 to 13 and y 4 to 13.
    p.drawRect(1, 4, 12, 9); // the folder's back
    p.drawRect(1, 3, 5, 1);  // its tab
    p.setBrush(QColor(255, 224, 128));
    const QPoint front[] = {{3, 7}, {15, 7}, {13, 13}, {1, 13}};
    p.drawPolygon(front, 4); // the opened front
    return QIcon(pm);
}

QIcon save_icon() {
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setPen(QColor(0, 0, 64));
    p.setBrush(QColor(48, 72, 160));
    p.drawRect(1, 1, 13, 13); // the disk
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(4, 1, 7, 5); // its label
    p.setBrush(QColor(160, 160, 176));
    p.drawRect(4, 9, 7, 5); // the shutter
    return QIcon(pm);
}

QIcon set_icon(int n) {
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(QColor(255, 250, 236));
    p.drawRoundedRect(1, 0, 13, 15, 2, 2);
    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(160, 32, 64));
    // Only the last digit fits the card: 12 shows as 2.
    p.drawText(QRect(1, 0, 14, 16), Qt::AlignCenter, QString::number(n % 10));
    return QIcon(pm);
}

} // namespace tolven::shell

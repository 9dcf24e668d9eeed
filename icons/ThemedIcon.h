// Icons of the program's own set that follow the desktop's light or dark
// theme. The pictures are SVG files in the resource ":/icons/"; wherever a
// picture says "currentColor", the palette's text colour is drawn, so line
// work stays readable on any background while accent colours stay fixed.
#pragma once

#include <QIcon>
#include <QPalette>
#include <QString>

namespace qx {

// name: "<group>/<name>" without ".svg", e.g. "chart/print". An unknown name
// gives a null icon. The icon is rendered at 16, 22, 24, 32 and 48 pixels and
// at twice those sizes for high-density screens.
QIcon ThemedIcon(const QString& name, const QPalette& palette = QPalette());

// The SVG text of a picture with "currentColor" replaced by colour; empty
// when there is no such picture.
QByteArray ThemedSvg(const QString& name, const QColor& colour);

}  // namespace qx

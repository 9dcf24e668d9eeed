/*
 * Reads a picture's SVG from the resources with its currentColor replaced, renders it into
 * transparent square pixmaps at several sizes for the normal and the disabled mode, and gathers
 * them in one icon.
 */
#include "icons/ThemedIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace qx {

QByteArray ThemedSvg(const QString& name, const QColor& colour) {
    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray svg = file.readAll();
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    return svg;
}

QIcon ThemedIcon(const QString& name, const QPalette& palette) {
    // A palette with no resolved entries, such as the default argument, gives way to the
    // application's palette whenever an application exists.
    const QPalette& colours = palette.resolveMask() != 0 || !qGuiApp ? palette : qGuiApp->palette();
    QIcon icon;
    const struct {
        QIcon::Mode mode;
        QPalette::ColorGroup group;
    } modes[] = {{QIcon::Normal, QPalette::Active}, {QIcon::Disabled, QPalette::Disabled}};
    for (const auto& m : modes) {
        QSvgRenderer renderer(ThemedSvg(name, colours.color(m.group, QPalette::WindowText)));
        // An unknown name yields empty SVG text, so the whole icon comes back null.
        if (!renderer.isValid()) return {};
        for (int size : {16, 22, 24, 32, 48, 64, 96}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            if (m.mode == QIcon::Disabled) painter.setOpacity(0.45);
            renderer.render(&painter);
            painter.end();
            icon.addPixmap(pixmap, m.mode);
        }
    }
    return icon;
}

}  // namespace qx

// Renders the scalable icon into the PNG sizes the hicolor theme lists, at build time,
// so the pictures never drift from the drawing.
// usage: canrx_render_icon ICON.svg OUTPUT_FOLDER SIZE...  -> OUTPUT_FOLDER/SIZExSIZE/canrx.png

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: canrx_render_icon ICON.svg OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    // Build machines have no display; the drawing needs none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "canrx_render_icon: %s is no readable SVG drawing\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "canrx_render_icon: '%s' is no size in pixels\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        const QString folder = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/%1x%1").arg(size);
        const QString path = folder + QStringLiteral("/canrx.png");
        if (!QDir().mkpath(folder) || !image.save(path, "PNG")) {
            std::fprintf(stderr, "canrx_render_icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

// vistrak-icons SVG OUTDIR SIZE...: the program's icon as PNG files of the given
// sizes, in the hicolor layout (OUTDIR/NxN/apps/vistrak.png) that the desktop reads.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Loads the SVG once and renders it anew at each size, so no icon is scaled from another; the
// first failure ends the run and leaves the files already written.
int main(int argc, char** argv)
{
    // Must precede the QGuiApplication, which picks its platform when constructed; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: vistrak-icons SVG OUTDIR SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "vistrak-icons: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        // toInt gives 0 for text that is no number, so "abc", "0" and "-5" all end with code 2.
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size <= 0) return 2;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + "/vistrak.png")) {
            std::fprintf(stderr, "vistrak-icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}

// varnex-manual IN.md OUT.pdf: the user's manual as a PDF, made at build
// time with Qt alone (Markdown laid out by QTextDocument, printed on A4).

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: varnex-manual IN.md OUT.pdf\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "varnex-manual: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString markdown = QString::fromUtf8(in.readAll());

    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString partial = out + QStringLiteral(".part");
    {
        QPdfWriter writer(partial);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Halvane Simulator - Manual"));
        writer.setCreator(QStringLiteral("varnex-manual"));

        QTextDocument document;
        // A proportional font with Japanese glyphs; the system's sans-serif
        // font when it is missing.
        QFont font;
        font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("DejaVu Sans")});
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(10.0);
        document.setDefaultFont(font);
        document.setMarkdown(markdown);
        document.print(&writer);
    }
    QFile::remove(out);
    if (!QFile::rename(partial, out)) {
        std::fprintf(stderr, "varnex-manual: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

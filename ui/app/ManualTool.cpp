// varnex-manual IN.md OUT.pdf: the user's manual as a PDF, made at build
// time with Qt alone (Markdown laid out by QTextDocument, printed on A4).

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <cstdio>
#include <vector>

namespace {

// Pictures wider than the text of a page (`maxWidth`, in the document's
// pixels) are scaled down to it.
void FitImagesToPage(QTextDocument& document, int maxWidth) {
    struct Wide {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Wide> wide;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QImage image =
                document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
            if (image.isNull() || image.width() <= maxWidth) continue;
            format.setWidth(maxWidth);
            format.setHeight(double(image.height()) * maxWidth / image.width());
            wide.push_back({fragment.position(), fragment.length(), format});
        }
    }
    for (const Wide& w : wide) {
        QTextCursor cursor(&document);
        cursor.setPosition(w.position);
        cursor.setPosition(w.position + w.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(w.format);
    }
}

}  // namespace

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
        // Pictures named in the Markdown are found beside it (docs/images/...).
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(in).absolutePath() + QStringLiteral("/"));
        document.setBaseUrl(folder);
        document.setMetaInformation(QTextDocument::DocumentUrl, folder.toString());
        document.setMarkdown(markdown);
        // print() lays the document out at 96 pixels per inch inside the
        // page margins and 2 cm of its own on either side.
        const double textMillimetres = 210.0 - 2 * 18.0 - 2 * 20.0;
        FitImagesToPage(document, static_cast<int>(textMillimetres / 25.4 * 96.0 - 2 * document.documentMargin()));
        document.print(&writer);
    }
    QFile::remove(out);
    if (!QFile::rename(partial, out)) {
        std::fprintf(stderr, "varnex-manual: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// make-program-icon: writes the program's icon (the skin's ProgramIcon at
// 16, 24, 32, 48, 64 and 256 pixels) as a Windows icon file, each size a PNG
// image in the icon container, or, for a name ending in .png, the 256-pixel
// picture alone (the icon of the Linux desktop entry). resources/windows/
// vantrel.ico and resources/linux/vantrel.png are its outputs:
//   make-program-icon resources/windows/vantrel.ico
//   make-program-icon resources/linux/vantrel.png
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPixmap>
#include <cstdio>
#include <vector>

#include "app/skin_painter.h"

namespace {

void Put16(QByteArray& out, int v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(QByteArray& out, quint32 v) {
    Put16(out, static_cast<int>(v & 0xFFFF));
    Put16(out, static_cast<int>(v >> 16));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-program-icon OUT.ico|OUT.png\n");
        return 2;
    }
    if (QString(argv[1]).endsWith(".png")) {
        if (vantrel::skin::ProgramIcon(256).save(argv[1], "PNG")) return 0;
        std::fprintf(stderr, "make-program-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    const int sizes[] = {16, 24, 32, 48, 64, 256};
    std::vector<QByteArray> images;
    for (int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        vantrel::skin::ProgramIcon(size).save(&buffer, "PNG");
        images.push_back(png);
    }
    // ICONDIR, then one ICONDIRENTRY per image, then the images.
    QByteArray out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<int>(images.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        out.append(static_cast<char>(size >= 256 ? 0 : size));
        out.append(static_cast<char>(size >= 256 ? 0 : size));
        out.append('\0');  // no palette
        out.append('\0');
        Put16(out, 1);   // planes
        Put16(out, 32);  // bits per pixel
        Put32(out, static_cast<quint32>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& image : images) out.append(image);
    QFile file(argv[1]);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "make-program-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

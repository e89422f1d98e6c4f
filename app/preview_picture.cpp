/*
 * Decodes a picture from bytes in memory with the one decoder their leading bytes call for, giving
 * a null image when no format is recognised or decoding fails.
 */
#include "app/preview_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "frontend/preview_picture_format.h"

namespace vantrel::gui {

QImage DecodePreviewPicture(const std::vector<unsigned char>& bytes) {
    const std::string format = PreviewPictureFormat(bytes.data(), bytes.size());
    if (format.empty()) return {};
    // This wraps the bytes without copying them; they stay valid because reading ends before the
    // method returns.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The limit holds for the whole process and must be set before the read.
    QImageReader::setAllocationLimit(kPreviewDecodeLimitMiB);
    QImageReader reader(&buffer, QByteArray::fromStdString(format));
    reader.setAutoDetectImageFormat(false);  // that format's decoder, or none
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

}  // namespace vantrel::gui

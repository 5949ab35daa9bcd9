/*
 * Turns picture bytes into a QImage or an error message carried in Result. EMF and WMF, recognised
 * by suffix only, are converted to SVG text by emf2svg or libwmf and drawn with QSvgRenderer; any
 * other data goes to QImageReader, which picks the format from content. decodeFile reads a file
 * and passes its suffix and path on to decode.
 */
#include "picture_decoder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

namespace PictureDecoder {
namespace {

// Success needs emf2svg to return 1 and to produce an output buffer; the buffer is released with
// std::free whether or not it was used, and free of null does nothing.
QByteArray emfToSvg(const QByteArray& bytes) {
    generatorOptions options{};
    options.svgDelimiter = true;
    options.emfplus = true;
    char* out = nullptr;
    size_t outLength = 0;
    const int ok = emf2svg(const_cast<char*>(bytes.constData()), size_t(bytes.size()), &out, &outLength, &options);
    QByteArray svg = ok == 1 && out ? QByteArray(out, qsizetype(outLength)) : QByteArray();
    std::free(out);
    return svg;
}

// Creates a libwmf API with the SVG device, then opens the bytes from memory, scans the bounding
// box and computes the display size at 96 dpi before playing into a memory stream. The API is
// destroyed on each path, including a failed create that still returned one.
QByteArray wmfToSvg(const QByteArray& bytes) {
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    if (wmf_api_create(&api, WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    QByteArray svg;
    wmfD_Rect box{};
    unsigned int width = 0;
    unsigned int height = 0;
    auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData()));
    if (wmf_mem_open(api, data, long(bytes.size())) == wmf_E_None && wmf_scan(api, 0, &box) == wmf_E_None &&
        wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None) {
        wmf_svg_t* device = WMF_SVG_GetData(api);
        device->out = wmf_stream_create(api, nullptr);
        device->bbox = box;
        device->width = width;
        device->height = height;
        device->Description = const_cast<char*>("picture");
        const bool played = wmf_play(api, 0, &box) == wmf_E_None;
        char* buffer = nullptr;
        unsigned long length = 0;
        wmf_stream_destroy(api, device->out, &buffer, &length);
        // libwmf writes text in 8-bit ANSI without saying so; the SVG reader wants UTF-8.
        if (played && buffer)
            svg = QString::fromLatin1(buffer, qsizetype(length)).toUtf8();
        if (buffer)
            wmf_free(api, buffer);
        wmf_mem_close(api);
    }
    wmf_api_destroy(api);
    return svg;
}

QImage renderSvg(const QByteArray& svg) {
    QSvgRenderer renderer(svg);
    const QSize size = renderer.defaultSize();
    // Rejects an invalid or empty SVG and any side over 8192 pixels before allocating the image.
    if (!renderer.isValid() || size.isEmpty() || size.width() > 8192 || size.height() > 8192)
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Filled white first so transparent areas of the drawing come out white.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace

// Case-insensitive, so "EMF", "wmf" and "Wmf" all count as metafiles.
bool isMetafile(const QString& suffix) {
    return suffix.compare(QLatin1String("emf"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("wmf"), Qt::CaseInsensitive) == 0;
}

Result decode(const QByteArray& bytes, const QString& suffix, const QString& pathForMessages) {
    // Only %1 is filled here, with the path; the later arg call fills %2 with the reason.
    const QString cannot = QStringLiteral("The picture \"%1\" cannot be loaded: %2").arg(pathForMessages);
    if (isMetafile(suffix)) {
        const bool enhanced = suffix.compare(QLatin1String("emf"), Qt::CaseInsensitive) == 0;
        // The suffix alone chooses between the EMF and WMF converters.
        const QImage image = renderSvg(enhanced ? emfToSvg(bytes) : wmfToSvg(bytes));
        if (image.isNull())
            return {{}, cannot.arg(QStringLiteral("it is not a readable metafile."))};
        return {image, {}};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Non-metafiles are decoded by content, so a file named "photo.png" holding JPEG data still
    // loads.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return {{}, cannot.arg(reader.errorString())};
    return {image, {}};
}

Result decodeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("The picture \"%1\" cannot be loaded: %2").arg(path, file.errorString())};
    return decode(file.readAll(), QFileInfo(path).suffix(), path);
}

} // namespace PictureDecoder

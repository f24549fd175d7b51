#include "platform/media/PictureFrameConverter.h"

#include <libyuv/convert.h>

namespace platform::media {

namespace {

// Whether no pixel of a straight-alpha 32-bit picture (ARGB32 or RGBA8888)
// is transparent at all.
bool isOpaque(const QImage &image)
{
    // ARGB32 keeps alpha in the top byte of each native 32-bit pixel;
    // RGBA8888 in the fourth byte in memory.
    const quint32 alpha = image.format() == QImage::Format_ARGB32 || Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0xff000000u
                                                                                                     : 0x000000ffu;
    const int width = image.width();
    for (int row = 0; row < image.height(); ++row) {
        const auto *pixel = reinterpret_cast<const quint32 *>(image.constScanLine(row));
        quint32 all = alpha;
        for (int column = 0; column < width; ++column) all &= pixel[column];
        if (all != alpha) return false;
    }
    return true;
}

struct Pixels {
    QImage image;
    AVPixelFormat format = AV_PIX_FMT_NONE;
};

// The picture as premultiplied 32-bit pixels in a layout libswscale reads.
Pixels premultiplied(const QImage &picture)
{
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied: return {picture, AV_PIX_FMT_0RGB32};
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied: return {picture, AV_PIX_FMT_RGB0};
    case QImage::Format_ARGB32:
        if (isOpaque(picture)) return {picture, AV_PIX_FMT_0RGB32};
        break;
    case QImage::Format_RGBA8888:
        if (isOpaque(picture)) return {picture, AV_PIX_FMT_RGB0};
        break;
    default: break;
    }
    return {picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), AV_PIX_FMT_0RGB32};
}

// A picture at the frame's size into its 4:2:0 planes by libyuv: the same
// BT.601 studio-range colour as libswscale gives by default, each chroma
// sample the mean of its 2 x 2 pixels, the fourth byte ignored; a fraction
// of libswscale's time for these layouts. False when libyuv refuses.
bool convertAtSize(const Pixels &pixels, AVFrame *frame)
{
    const QImage &image = pixels.image;
    const auto convert = pixels.format == AV_PIX_FMT_0RGB32 ? libyuv::ARGBToI420 : libyuv::ABGRToI420;
    return convert(image.constBits(), int(image.bytesPerLine()), frame->data[0], frame->linesize[0], frame->data[1],
                   frame->linesize[1], frame->data[2], frame->linesize[2], image.width(), image.height())
           == 0;
}

} // namespace

bool PictureFrameConverter::convert(const QImage &picture, AVFrame *frame)
{
    const Pixels pixels = premultiplied(picture);
    const QImage &image = pixels.image;
    if (image.isNull()) return false;
    const bool stretching = image.width() != frame->width || image.height() != frame->height;
    if (!stretching && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) return convertAtSize(pixels, frame);
    m_context.reset(sws_getCachedContext(m_context.release(), image.width(), image.height(), pixels.format,
                                         frame->width, frame->height, AV_PIX_FMT_YUV420P,
                                         stretching ? SWS_BICUBIC : SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_context) return false;
    const uint8_t *planes[4] = {image.constBits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    return sws_scale(m_context.get(), planes, strides, 0, image.height(), frame->data, frame->linesize) > 0;
}

} // namespace platform::media

#include "ImageDocument.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <cairo.h>
#include <jpeglib.h>
#include <zlib.h>

// After jpeglib.h, which it needs.
#include <jerror.h>

#include <Bitmap.h>
#include <View.h>

namespace
{

// The most pixels a picture is decoded into: four times a letter page's at 360 dpi, over a
// quarter of a gigabyte at four bytes a pixel.
constexpr int64 kMaxImagePixels = int64(1) << 26;

bool fits_the_budget(int64 width, int64 height)
{
    return width > 0 && height > 0 && width <= BBitmap::kMaxDimension &&
           height <= BBitmap::kMaxDimension && width * height <= kMaxImagePixels;
}

std::string too_large(int64 width, int64 height)
{
    return "the image is too large to print (" + std::to_string(width) + " x " +
           std::to_string(height) + " pixels; at most " + std::to_string(BBitmap::kMaxDimension) +
           " pixels a side and " + std::to_string(kMaxImagePixels) + " in all)";
}

std::unique_ptr<BBitmap> make_white_bitmap(int32 width, int32 height)
{
    auto bitmap =
        std::make_unique<BBitmap>(BRect(0, 0, float(width - 1), float(height - 1)), B_RGB32);
    if (bitmap->InitCheck() != B_OK)
        return nullptr;
    memset(bitmap->Bits(), 0xFF, size_t(bitmap->BitsLength()));
    return bitmap;
}

uint32 big_endian32(const uint8* at)
{
    return (uint32(at[0]) << 24) | (uint32(at[1]) << 16) | (uint32(at[2]) << 8) | at[3];
}

struct PngReader {
    const std::vector<uint8>* bytes;
    size_t position;
};

cairo_status_t read_png_bytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->bytes->size() - reader->position < length)
        return CAIRO_STATUS_READ_ERROR;
    memcpy(data, reader->bytes->data() + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

// What the chunks of a PNG file say about it, read before cairo decodes it.
struct PngLayout {
    int64 width = 0;
    int64 height = 0;
    int bitsPerPixel = 0;
    uint64 imageDataBytes = 0;
};

int png_bits_per_pixel(uint8 bitDepth, uint8 colorType)
{
    switch (colorType) {
    case 0: // gray
    case 3: // palette
        return bitDepth;
    case 2: // RGB
        return bitDepth * 3;
    case 4: // gray and alpha
        return bitDepth * 2;
    case 6: // RGBA
        return bitDepth * 4;
    default:
        return 0;
    }
}

bool is_critical_png_chunk(const uint8* type)
{
    return (type[0] & 0x20) == 0;
}

// Walks the chunks up to IEND and checks each one's length and CRC: cairo reports any error
// of libpng as running out of memory, so damage is told apart here, with what it is.
bool read_png_layout(const std::vector<uint8>& bytes, PngLayout* layout, std::string* error)
{
    size_t at = 8;
    bool first = true;
    for (;;) {
        if (bytes.size() - at < 12) {
            *error = "the file is cut short";
            return false;
        }
        uint32 length = big_endian32(bytes.data() + at);
        const uint8* type = bytes.data() + at + 4;
        std::string name(reinterpret_cast<const char*>(type), 4);
        if (length > 0x7fffffff || bytes.size() - at - 12 < length) {
            *error = "the file is cut short in its " + name + " chunk";
            return false;
        }
        uint32 crc = uint32(crc32(0, type, length + 4));
        if (crc != big_endian32(type + 4 + length)) {
            *error = "a CRC error in its " + name + " chunk";
            return false;
        }
        const uint8* data = type + 4;
        if (first != (name == "IHDR") || (first && length != 13)) {
            *error = "no image header";
            return false;
        }
        if (first) {
            layout->width = big_endian32(data);
            layout->height = big_endian32(data + 4);
            layout->bitsPerPixel = png_bits_per_pixel(data[8], data[9]);
        } else if (name == "IDAT") {
            layout->imageDataBytes += length;
        } else if (name == "IEND") {
            return true;
        } else if (is_critical_png_chunk(type) && name != "PLTE") {
            *error = "an unknown critical chunk " + name;
            return false;
        }
        first = false;
        at += 12 + size_t(length);
    }
}

// Deflate packs at most about 1032 bytes into one, so an image needs at least this much
// compressed data.
bool png_data_can_hold_the_image(const PngLayout& layout)
{
    constexpr uint64 kDeflateRatio = 1032;
    uint64 rowBytes = (uint64(layout.width) * uint64(layout.bitsPerPixel) + 7) / 8;
    return rowBytes * uint64(layout.height) / kDeflateRatio <= layout.imageDataBytes;
}

// libjpeg reports a fatal error by calling error_exit, which must not return.
struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

// What libjpeg itself may allocate while decoding, beyond the picture: progressive images
// keep every coefficient of the image.
constexpr long kMaxJpegWorkingMemory = 256L << 20;

void leave_jpeg(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (info->err->msg_code == JERR_NO_BACKING_STORE)
        snprintf(errors->message, sizeof(errors->message),
                 "the image needs more than %ld MiB to decode", kMaxJpegWorkingMemory >> 20);
    else
        (*info->err->format_message)(info, errors->message);
    longjmp(errors->escape, 1);
}

// libjpeg carries on past missing or corrupt data with a warning, filling the rest of the
// picture with gray: such a warning is damage. Warnings about metadata alone are not.
void warn_jpeg(j_common_ptr info, int level)
{
    int code = info->err->msg_code;
    if (level >= 0 || code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC)
        return;
    leave_jpeg(info);
}

// Huffman coding spends at least one bit on every 8 x 8 block of every component, so a
// header that claims more blocks than the file has bits is damaged. Arithmetic coding has
// no such floor.
bool jpeg_data_can_hold_the_image(const jpeg_decompress_struct& info, size_t bytes)
{
    if (info.arith_code)
        return true;
    uint64 blocks = 0;
    for (int i = 0; i < info.num_components; i++)
        blocks += uint64(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
    return blocks / 8 <= bytes;
}

// The smallest reduction libjpeg offers that brings the picture within the budget; false
// when even an eighth of it is too large.
bool scale_jpeg_to_the_budget(jpeg_decompress_struct* info)
{
    info->scale_num = 1;
    for (info->scale_denom = 1; info->scale_denom <= 8; info->scale_denom *= 2) {
        jpeg_calc_output_dimensions(info);
        if (fits_the_budget(info->output_width, info->output_height))
            return true;
    }
    return false;
}

// Everything between the setjmp and its longjmp is plain C data, so that escaping from
// libjpeg skips no destructor.
bool decode_jpeg(const std::vector<uint8>& bytes, BBitmap** result, char* message)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    // Set after setjmp and read after longjmp, so volatile.
    BBitmap* volatile bitmap = nullptr;
    JSAMPLE* volatile cmykRow = nullptr;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leave_jpeg;
    errors.manager.emit_message = warn_jpeg;
    if (setjmp(errors.escape) != 0) {
        strcpy(message, errors.message);
        jpeg_destroy_decompress(&info);
        delete bitmap;
        free(cmykRow);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxJpegWorkingMemory;
    jpeg_mem_src(&info, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&info, TRUE);
    if (!jpeg_data_can_hold_the_image(info, bytes.size())) {
        snprintf(message, JMSG_LENGTH_MAX,
                 "its header claims %u x %u pixels, more than its %zu bytes can hold",
                 info.image_width, info.image_height, bytes.size());
        jpeg_destroy_decompress(&info);
        return false;
    }
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    if (!scale_jpeg_to_the_budget(&info)) {
        snprintf(message, JMSG_LENGTH_MAX, "%s",
                 too_large(info.image_width, info.image_height).c_str());
        jpeg_destroy_decompress(&info);
        return false;
    }
    bitmap = make_white_bitmap(int32(info.output_width), int32(info.output_height)).release();
    if (cmyk)
        cmykRow = static_cast<JSAMPLE*>(malloc(size_t(info.output_width) * 4));
    if (bitmap == nullptr || (cmyk && cmykRow == nullptr)) {
        strcpy(message, "not enough memory for the image");
        jpeg_destroy_decompress(&info);
        delete bitmap;
        free(cmykRow);
        return false;
    }
    jpeg_start_decompress(&info);
    auto* bits = static_cast<uint8*>(bitmap->Bits());
    while (info.output_scanline < info.output_height) {
        uint8* row = bits + size_t(info.output_scanline) * size_t(bitmap->BytesPerRow());
        JSAMPROW target = cmyk ? cmykRow : row;
        jpeg_read_scanlines(&info, &target, 1);
        // Adobe's CMYK JPEGs store the inks inverted: a value is 255 minus the ink.
        for (JDIMENSION x = 0; cmyk && x < info.output_width; x++) {
            const JSAMPLE* ink = cmykRow + x * 4;
            row[x * 4 + 0] = uint8(ink[2] * ink[3] / 255);
            row[x * 4 + 1] = uint8(ink[1] * ink[3] / 255);
            row[x * 4 + 2] = uint8(ink[0] * ink[3] / 255);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    free(cmykRow);
    *result = bitmap;
    return true;
}

} // namespace

status_t ImageDocument::OpenPng(const std::vector<uint8>& bytes, const PageGeometry& geometry,
                                std::unique_ptr<Document>* document, std::string* error)
{
    // Everything the header and the chunks can tell is checked before cairo allocates
    // anything for the picture, the size first.
    if (bytes.size() < 24 || memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        *error = "a damaged PNG image: no image header";
        return B_BAD_DATA;
    }
    int64 width = big_endian32(bytes.data() + 16);
    int64 height = big_endian32(bytes.data() + 20);
    if (!fits_the_budget(width, height)) {
        *error = too_large(width, height);
        return B_BAD_DATA;
    }
    PngLayout layout;
    std::string damage;
    if (!read_png_layout(bytes, &layout, &damage)) {
        *error = "a damaged PNG image: " + damage;
        return B_BAD_DATA;
    }
    if (layout.bitsPerPixel == 0) {
        *error = "a damaged PNG image: its header names no pixel format";
        return B_BAD_DATA;
    }
    if (!png_data_can_hold_the_image(layout)) {
        *error = "a damaged PNG image: its header claims " + std::to_string(width) + " x " +
                 std::to_string(height) + " pixels, more than its " +
                 std::to_string(layout.imageDataBytes) + " bytes of image data can hold";
        return B_BAD_DATA;
    }
    PngReader reader{&bytes, 0};
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(read_png_bytes, &reader);
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        // The chunks are whole, so what libpng refused is the image data itself.
        *error = "a damaged PNG image: its image data cannot be decoded";
        cairo_surface_destroy(png);
        return B_BAD_DATA;
    }
    std::unique_ptr<BBitmap> bitmap = make_white_bitmap(int32(width), int32(height));
    if (bitmap == nullptr) {
        cairo_surface_destroy(png);
        *error = "not enough memory for the image";
        return B_NO_MEMORY;
    }
    // Transparent parts print as the white paper under them.
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(bitmap->Bits()), CAIRO_FORMAT_RGB24, int(width), int(height),
        bitmap->BytesPerRow());
    cairo_t* cr = cairo_create(target);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    cairo_surface_destroy(png);
    document->reset(new ImageDocument(std::move(bitmap), geometry));
    return B_OK;
}

status_t ImageDocument::OpenJpeg(const std::vector<uint8>& bytes, const PageGeometry& geometry,
                                 std::unique_ptr<Document>* document, std::string* error)
{
    BBitmap* bitmap = nullptr;
    char message[JMSG_LENGTH_MAX] = "";
    if (!decode_jpeg(bytes, &bitmap, message)) {
        *error = std::string("a damaged JPEG image: ") + message;
        return B_BAD_DATA;
    }
    document->reset(new ImageDocument(std::unique_ptr<BBitmap>(bitmap), geometry));
    return B_OK;
}

ImageDocument::ImageDocument(std::unique_ptr<BBitmap> image, const PageGeometry& geometry)
    : fImage(std::move(image)), fGeometry(geometry)
{
}

ImageDocument::~ImageDocument() = default;

BRect ImageDocument::PageRect(int32) const
{
    return fGeometry.paper;
}

status_t ImageDocument::DrawPage(int32, BView* view)
{
    view->DrawBitmap(
        fImage.get(), fImage->Bounds(),
        fGeometry.FitInPrintable(fImage->Bounds().Width() + 1, fImage->Bounds().Height() + 1));
    return B_OK;
}

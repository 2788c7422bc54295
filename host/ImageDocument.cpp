/*
 * Decodes PNG and JPEG bytes into a white-backed 32-bit bitmap and draws that bitmap centred on a
 * page's printable area. Both open functions check the pixel size before they allocate the bitmap,
 * and on success hand it to a new ImageDocument, which owns it from then on. On failure they leave
 * *document alone and put a sentence in *error. PNG goes through cairo, JPEG through libjpeg,
 * whose fatal errors arrive by longjmp and not as a return value.
 */
#include "ImageDocument.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <cairo.h>
#include <jpeglib.h>

#include <Bitmap.h>
#include <View.h>

namespace
{

// The sides are tested before the product: a PNG header can claim nearly 2^32 for each, and
// multiplying those would overflow even int64.
bool fits_a_bitmap(int64 width, int64 height)
{
    return width > 0 && height > 0 && width <= BBitmap::kMaxDimension &&
           height <= BBitmap::kMaxDimension && width * height <= BBitmap::kMaxPixels;
}

std::unique_ptr<BBitmap> make_white_bitmap(int32 width, int32 height)
{
    // BRect edges are inclusive, so a bitmap 100 pixels wide runs from 0 to 99.
    auto bitmap =
        std::make_unique<BBitmap>(BRect(0, 0, float(width - 1), float(height - 1)), B_RGB32);
    if (bitmap->InitCheck() != B_OK)
        return nullptr;
    memset(bitmap->Bits(), 0xFF, size_t(bitmap->BitsLength()));
    return bitmap;
}

// PNG stores numbers with the most significant byte first: 00 00 02 80 gives 2 * 256 + 128 = 640.
// Each byte is widened before its shift so that a high bit cannot land in the sign of an int.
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
    // The request is compared with what remains, so no sum can wrap around. This needs position to
    // stay within the size, which holds because it moves only after this test. A partial read is
    // an error, as cairo expects the whole length or a failure.
    if (reader->bytes->size() - reader->position < length)
        return CAIRO_STATUS_READ_ERROR;
    memcpy(data, reader->bytes->data() + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

// libjpeg reports a fatal error by calling error_exit, which must not return.
struct JpegErrors {
    // Must stay the first member: libjpeg only knows a pointer to the manager, and leave_jpeg
    // casts it back to the whole struct.
    jpeg_error_mgr manager;
    jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

// Stands in for libjpeg's own error_exit, which would end the process. The text is formatted
// before the jump, while the error's details are still in info.
void leave_jpeg(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    longjmp(errors->escape, 1);
}

// Keeps libjpeg's warnings off standard error; decoding carries on after them.
void ignore_jpeg_message(j_common_ptr) {}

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
    errors.manager.output_message = ignore_jpeg_message;
    // Returns 0 when first called and 1 when leave_jpeg jumps back here. The jump can come from
    // any libjpeg call below, so the bitmap and the row may still be null, which delete and free
    // accept.
    if (setjmp(errors.escape) != 0) {
        strcpy(message, errors.message);
        jpeg_destroy_decompress(&info);
        delete bitmap;
        free(cmykRow);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&info, TRUE);
    // libjpeg does not convert the four-ink formats to RGB, so those come out as CMYK and are
    // converted row by row below. All others are decoded straight into the byte order of B_RGB32.
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    // Fills in output_width and output_height ahead of jpeg_start_decompress, so that an oversized
    // image is refused before memory is taken for it.
    jpeg_calc_output_dimensions(&info);
    if (!fits_a_bitmap(info.output_width, info.output_height)) {
        snprintf(message, JMSG_LENGTH_MAX, "the image is too large (%u x %u pixels)",
                 info.output_width, info.output_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Released to a plain pointer that the setjmp branch can delete; on success it passes to the
    // caller through *result.
    bitmap = make_white_bitmap(int32(info.output_width), int32(info.output_height)).release();
    if (bitmap == nullptr) {
        strcpy(message, "not enough memory for the image");
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (cmyk)
        cmykRow = static_cast<JSAMPLE*>(malloc(size_t(info.output_width) * 4));
    jpeg_start_decompress(&info);
    auto* bits = static_cast<uint8*>(bitmap->Bits());
    while (info.output_scanline < info.output_height) {
        uint8* row = bits + size_t(info.output_scanline) * size_t(bitmap->BytesPerRow());
        JSAMPROW target = cmyk ? cmykRow : row;
        // Each call moves output_scanline on, which is what ends the loop.
        jpeg_read_scanlines(&info, &target, 1);
        // Adobe's CMYK JPEGs store the inks inverted: a value is 255 minus the ink.
        for (JDIMENSION x = 0; cmyk && x < info.output_width; x++) {
            // As the stored values are already inverted, colour times black gives the light left:
            // cyan 200 and black 128 make a red of 200 * 128 / 255 = 100. The inks are in the
            // order C, M, Y, K and the pixel is B, G, R, hence the crossed indexes. The fourth
            // byte keeps the 0xFF of the white bitmap.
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
    // Check the size in the header before cairo allocates anything for it.
    if (bytes.size() < 24 || memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        *error = "a damaged PNG image: no image header";
        return B_BAD_DATA;
    }
    // An 8-byte signature and the chunk's 4-byte length and 4-byte type come first, which puts the
    // width at 16 and the height at 20; the 24-byte minimum above covers both. In int64 a value
    // over 2^31 stays positive and is refused as too large.
    int64 width = big_endian32(bytes.data() + 16);
    int64 height = big_endian32(bytes.data() + 20);
    if (!fits_a_bitmap(width, height)) {
        *error = "the image is too large (" + std::to_string(width) + " x " +
                 std::to_string(height) + " pixels)";
        return B_BAD_DATA;
    }
    PngReader reader{&bytes, 0};
    // cairo returns a surface object even when decoding fails, so the result is judged by its
    // status and destroyed on every path.
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(read_png_bytes, &reader);
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        *error = std::string("a damaged PNG image: ") +
                 cairo_status_to_string(cairo_surface_status(png));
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
    // Completes any drawing cairo still holds back, so that the pixels are in the bitmap's own
    // memory before the surface that borrows it goes.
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
    // decode_jpeg sets the plain pointer only when it succeeds, and from here the document owns
    // it.
    document->reset(new ImageDocument(std::unique_ptr<BBitmap>(bitmap), geometry));
    return B_OK;
}

ImageDocument::ImageDocument(std::unique_ptr<BBitmap> image, const PageGeometry& geometry)
    : fImage(std::move(image)), fGeometry(geometry)
{
}

ImageDocument::~ImageDocument() = default;

// Every page index gives the same sheet, the paper of the geometry.
BRect ImageDocument::PageRect(int32) const
{
    return fGeometry.paper;
}

status_t ImageDocument::DrawPage(int32, BView* view)
{
    // An inclusive rectangle from l to r covers r - l + 1 units, so the area and the image
    // are both measured that way.
    const BRect& area = fGeometry.printable;
    float areaWidth = area.Width() + 1;
    float areaHeight = area.Height() + 1;
    float imageWidth = fImage->Bounds().Width() + 1;
    float imageHeight = fImage->Bounds().Height() + 1;
    // The smaller ratio fits the whole image without distortion, and also enlarges a small one. An
    // image of 1152 x 720 on an area of 576 x 720 gets min(0.5, 1) = 0.5, so it becomes 576 x 360
    // and starts (720 - 360) / 2 = 180 below the area's top.
    float scale = std::min(areaWidth / imageWidth, areaHeight / imageHeight);
    float width = imageWidth * scale;
    float height = imageHeight * scale;
    float left = area.left + (areaWidth - width) / 2;
    float top = area.top + (areaHeight - height) / 2;
    // The 1 added to each size above is taken off again here, since BRect wants the last covered
    // coordinate.
    view->DrawBitmap(fImage.get(), fImage->Bounds(),
                     BRect(left, top, left + width - 1, top + height - 1));
    return B_OK;
}

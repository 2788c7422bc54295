// Writes the PDFs that compare_gs.sh prints: letter pages of text, or of colour photos at
// 300 dpi stored as JPEG, each page a little different.
//     bench_document text|photo PAGES OUT.pdf

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// After <cstdio>: it uses FILE and size_t without including what defines them.
#include <jpeglib.h>

namespace
{

constexpr double kWidth = 612, kHeight = 792;
constexpr int kPhotoDpi = 300;

// Steps a linear congruential generator held in the caller's seed; the unsigned product wraps by
// design. The upper 16 bits are returned, 0 to 65535, because the low bits of such a generator
// repeat after short periods.
uint32_t Next(uint32_t& seed)
{
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
}

// The seed depends only on the page number, so a given page has the same text in every run.
// Baselines run from 82 to 82 + 12 * 53 = 718 points.
void TextPage(cairo_t* cr, int page)
{
    // The 18 in the loop below is the length of this list; change both together.
    static const char* words[] = {"printer", "the",   "of",  "raster", "line", "page",
                                  "and",     "dots",  "ink", "paper",  "a",    "to",
                                  "head",    "black", "is",  "error",  "in",   "gray"};
    uint32_t seed = 7 + uint32_t(page);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    for (int line = 0; line < 54; line++) {
        std::string text;
        // The loop stops at 80 characters or more, and the cut to 80 when drawing may split the
        // last word.
        while (text.size() < 80)
            text += std::string(words[Next(seed) % 18]) + " ";
        cairo_move_to(cr, 72, 82 + 12 * line);
        cairo_show_text(cr, text.substr(0, 80).c_str());
    }
}

// A photo-like picture: smooth colour fields with fine grain, so that JPEG keeps it about as
// large as a real photograph.
std::vector<unsigned char> PhotoPixels(int columns, int rows, int page)
{
    std::vector<unsigned char> rgb(size_t(columns) * rows * 3);
    uint32_t seed = 99 + uint32_t(page);
    // Shifts the colour waves from page to page, so that no two neighbouring pages share a
    // picture.
    const double phase = page * 0.7;
    for (int y = 0; y < rows; y++) {
        unsigned char* out = rgb.data() + size_t(y) * columns * 3;
        for (int x = 0; x < columns; x++) {
            const double u = double(x) / columns, v = double(y) / rows;
            // Grain is -12 to 11 and is the same for all three channels, so it varies brightness
            // rather than hue.
            const int grain = int(Next(seed) % 24) - 12;
            const double r = 128 + 100 * std::sin(6 * u + phase) * std::cos(4 * v);
            const double g = 128 + 90 * std::sin(5 * v - phase + 3 * u * v);
            // Blue swings widest, 18 to 238, or 6 to 249 with grain. The clamps below therefore
            // act only if an amplitude or the grain is raised.
            const double b = 128 + 110 * std::cos(7 * (u - v) + phase);
            out[3 * x] = (unsigned char)std::clamp(int(r) + grain, 0, 255);
            out[3 * x + 1] = (unsigned char)std::clamp(int(g) + grain, 0, 255);
            out[3 * x + 2] = (unsigned char)std::clamp(int(b) + grain, 0, 255);
        }
    }
    return rgb;
}

// Compresses packed RGB rows in memory. The standard error manager ends the process on a fatal
// libjpeg error, so callers get no failure result.
std::vector<unsigned char> Jpeg(const std::vector<unsigned char>& rgb, int columns, int rows)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // Must come before jpeg_create_compress, which already reports its errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // A null buffer makes libjpeg allocate the output and enlarge it as needed; releasing it is
    // left to this function.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(columns);
    info.image_height = JDIMENSION(rows);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. They also set a
    // quality, so the call for 85 has to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<unsigned char*>(rgb.data()) + size_t(info.next_scanline) * columns * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffer and size are final only after jpeg_finish_compress. Destroying the compressor does
    // not free the buffer, hence the copy and the free.
    std::vector<unsigned char> jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

void PhotoPage(cairo_t* cr, int page)
{
    // 612 / 72 * 300 = 2550 columns and 792 / 72 * 300 = 3300 rows.
    const int columns = int(kWidth / 72 * kPhotoDpi), rows = int(kHeight / 72 * kPhotoDpi);
    std::vector<unsigned char> rgb = PhotoPixels(columns, rows, page);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns, rows);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < rows; y++) {
        // Rows are found by cairo's stride, which may exceed the pixel bytes. Each RGB24 pixel is
        // a native-endian 32-bit word with red in bits 16 to 23.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        const unsigned char* in = rgb.data() + size_t(y) * columns * 3;
        for (int x = 0; x < columns; x++)
            row[x] = (uint32_t(in[3 * x]) << 16) | (uint32_t(in[3 * x + 1]) << 8) | in[3 * x + 2];
    }
    // Pixels written straight into the surface's memory must be announced to cairo before it uses
    // the surface again.
    cairo_surface_mark_dirty(image);
    // cairo embeds the JPEG as it is.
    auto* jpeg = new std::vector<unsigned char>(Jpeg(rgb, columns, rows));
    // cairo keeps the pointer instead of copying the data, so the vector lives on the heap and the
    // callback deletes it when cairo is done with it.
    cairo_surface_set_mime_data(
        image, CAIRO_MIME_TYPE_JPEG, jpeg->data(), jpeg->size(),
        [](void* data) { delete static_cast<std::vector<unsigned char>*>(data); }, jpeg);
    cairo_save(cr);
    // A scale of 0.24 maps 2550 pixels to 612 points; the save and restore keep it from the next
    // page.
    cairo_scale(cr, 72.0 / kPhotoDpi, 72.0 / kPhotoDpi);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}

} // namespace

int main(int argc, char** argv)
{
    const bool text = argc == 4 && std::strcmp(argv[1], "text") == 0;
    const bool photo = argc == 4 && std::strcmp(argv[1], "photo") == 0;
    // Text that is not a number gives 0 and so ends in the usage message.
    const int pages = argc == 4 ? std::atoi(argv[2]) : 0;
    if ((!text && !photo) || pages <= 0) {
        std::fprintf(stderr, "usage: %s text|photo PAGES OUT.pdf\n", argv[0]);
        return 2;
    }
    cairo_surface_t* pdf = cairo_pdf_surface_create(argv[3], kWidth, kHeight);
    cairo_t* cr = cairo_create(pdf);
    for (int page = 0; page < pages; page++) {
        text ? TextPage(cr, page) : PhotoPage(cr, page);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes out the rest of the PDF, so the status is read after it, and before the
    // surface is destroyed, to catch write errors.
    cairo_surface_finish(pdf);
    const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    if (!ok)
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
    return ok ? 0 : 1;
}

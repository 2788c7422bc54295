#pragma once

#include <cstring>
#include <vector>

#include <cups/raster.h>

// CUPS raster streams made by CUPS's own writer, so that the reader is checked against the
// reference implementation of the format.
class RasterStream
{
public:
    explicit RasterStream(cups_mode_t mode)
    {
        fRaster = cupsRasterOpenIO(&RasterStream::Collect, this, mode);
    }
    ~RasterStream()
    {
        if (fRaster != nullptr)
            cupsRasterClose(fRaster);
    }
    RasterStream(const RasterStream&) = delete;
    RasterStream& operator=(const RasterStream&) = delete;

    // An 8-bit gray page header at 360 dpi: a sheet of the given size in points, of which
    // the raster covers width by height pixels from left and top pixels in.
    static cups_page_header2_t GrayHeader(unsigned width, unsigned height, float sheetWidth = 612,
                                          float sheetHeight = 792, unsigned left = 0,
                                          unsigned top = 0)
    {
        cups_page_header2_t header;
        std::memset(&header, 0, sizeof(header));
        header.HWResolution[0] = header.HWResolution[1] = 360;
        header.cupsWidth = width;
        header.cupsHeight = height;
        header.cupsBitsPerColor = 8;
        header.cupsBitsPerPixel = 8;
        header.cupsBytesPerLine = width;
        header.cupsColorSpace = CUPS_CSPACE_W;
        header.cupsNumColors = 1;
        header.NumCopies = 1;
        header.PageSize[0] = unsigned(sheetWidth + 0.5f);
        header.PageSize[1] = unsigned(sheetHeight + 0.5f);
        header.cupsPageSize[0] = sheetWidth;
        header.cupsPageSize[1] = sheetHeight;
        const float leftPoints = float(left) / 5, topPoints = float(top) / 5;
        header.cupsImagingBBox[0] = leftPoints;
        header.cupsImagingBBox[1] = sheetHeight - topPoints - float(height) / 5;
        header.cupsImagingBBox[2] = leftPoints + float(width) / 5;
        header.cupsImagingBBox[3] = sheetHeight - topPoints;
        header.Margins[0] = unsigned(header.cupsImagingBBox[0]);
        header.Margins[1] = unsigned(header.cupsImagingBBox[1]);
        return header;
    }

    // A page whose rows are given whole, height rows of bytesPerLine bytes.
    RasterStream& Page(cups_page_header2_t header, const std::vector<unsigned char>& pixels)
    {
        cupsRasterWriteHeader2(fRaster, &header);
        cupsRasterWritePixels(fRaster, const_cast<unsigned char*>(pixels.data()),
                              unsigned(pixels.size()));
        return *this;
    }

    // The stream so far, complete: the writer is closed.
    const std::vector<unsigned char>& Bytes()
    {
        if (fRaster != nullptr) {
            cupsRasterClose(fRaster);
            fRaster = nullptr;
        }
        return fBytes;
    }

private:
    static ssize_t Collect(void* context, unsigned char* data, size_t size)
    {
        auto* stream = static_cast<RasterStream*>(context);
        stream->fBytes.insert(stream->fBytes.end(), data, data + size);
        return ssize_t(size);
    }

    cups_raster_t* fRaster;
    std::vector<unsigned char> fBytes;
};

// A gray test pattern of width by height: runs, single pixels and repeated rows, which the
// compressed form codes in all its ways.
inline std::vector<unsigned char> gray_pattern(unsigned width, unsigned height, unsigned seed = 0)
{
    std::vector<unsigned char> pixels(size_t(width) * height, 0xFF);
    for (unsigned y = 0; y < height; y++) {
        for (unsigned x = 0; x < width; x++) {
            const unsigned band = (y / 3 + seed) % 4;
            unsigned char value = 0xFF;
            if (band == 1)
                value = (x * 7 + y) % 5 == 0 ? 0x00 : 0xFF;
            else if (band == 2)
                value = (unsigned char)((x * 13 + y * 29 + seed) & 0xFF);
            else if (band == 3)
                value = x < width / 2 ? 0x80 : 0x00;
            pixels[size_t(y) * width + x] = value;
        }
    }
    return pixels;
}

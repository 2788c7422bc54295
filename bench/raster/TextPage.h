#pragma once

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <DataIO.h>
#include <File.h>
#include <Font.h>
#include <Picture.h>
#include <View.h>

// A letter page of text as a print job spools it: 10 point monospaced lines in one-inch
// margins, recorded as one picture whose rectangle is the whole page (612 by 792 points,
// 3061 by 3961 pixels at 360 dpi).
class TextPage
{
public:
    static constexpr float kFontSize = 10;
    static constexpr float kLeading = 12;
    static constexpr float kMargin = 72;

    // Lines of prose-like text, the same for every run.
    static std::vector<std::string> SampleLines()
    {
        static const char* words[] = {
            "printer", "the", "of",   "raster", "line", "page",  "and", "dots", "ink",   "paper",
            "a",       "to",  "head", "black",  "is",   "error", "in",  "gray", "bubble"};
        std::vector<std::string> lines;
        unsigned seed = 7;
        for (int i = 0; i < 54; ++i) {
            std::string line;
            while (line.size() < 78) {
                seed = seed * 1103515245 + 12345;
                line += words[(seed >> 16) % (sizeof(words) / sizeof(words[0]))];
                line += ' ';
            }
            lines.push_back(line.substr(0, 80));
        }
        return lines;
    }

    // With no lines the page is blank: the picture draws nothing.
    explicit TextPage(const std::vector<std::string>& lines)
    {
        BView recorder(BRect(0, 0, 611, 791), "page", 0, 0);
        recorder.BeginPicture(&fPicture);
        BFont font(*be_fixed_font);
        font.SetSize(kFontSize);
        recorder.SetFont(&font);
        recorder.SetHighColor(0, 0, 0);
        float y = kMargin + kFontSize;
        for (const std::string& line : lines) {
            recorder.DrawString(line.c_str(), BPoint(kMargin, y));
            y += kLeading;
        }
        recorder.EndPicture();
    }

    // Appends one page record of this page to the stream.
    status_t WriteRecord(BDataIO* stream) const
    {
        const int32 count = 1;
        const char header[48] = {};
        const BPoint point(0, 0);
        const BRect rect(0, 0, 612, 792);
        if (stream->WriteExactly(&count, sizeof(count)) != B_OK ||
            stream->WriteExactly(header, sizeof(header)) != B_OK ||
            stream->WriteExactly(&point, sizeof(point)) != B_OK ||
            stream->WriteExactly(&rect, sizeof(rect)) != B_OK)
            return B_IO_ERROR;
        return fPicture.Flatten(stream);
    }

private:
    BPicture fPicture;
};

// A spool file of page records in a temporary directory, removed with the object.
class SpooledPages
{
public:
    SpooledPages(const TextPage& page, int pages)
    {
        char pattern[] = "/tmp/stipple-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        fDirectory = pattern;
        fPath = fDirectory + "/spool";
        file.SetTo(fPath.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        for (int i = 0; i < pages; ++i)
            page.WriteRecord(&file);
        Rewind();
    }
    ~SpooledPages()
    {
        if (fDirectory.empty())
            return;
        unlink(fPath.c_str());
        rmdir(fDirectory.c_str());
    }

    void Rewind() { file.Seek(0, SEEK_MODE_SET); }

    BFile file;

private:
    std::string fDirectory;
    std::string fPath;
};

// A transport that takes every byte and keeps none.
class NullTransport : public BDataIO
{
public:
    ssize_t Write(const void*, size_t size) override
    {
        bytes += size;
        return ssize_t(size);
    }
    size_t bytes = 0;
};

/*
 * Splits text into pages of lines in one pass. Paginate cuts it into line ends, form feeds and
 * whole UTF-8 characters, and PageBuilder keeps the state: the line being filled, the page it goes
 * to and the finished pages. A full line or page is not closed until something more arrives, so
 * text that fits exactly leaves no blank line or page behind. Finish hands the pages over and must
 * be the last call.
 */
#include "TextPaginator.h"

#include <algorithm>

namespace
{

bool is_continuation_byte(char c)
{
    return (uint8(c) & 0xC0) == 0x80;
}

// Collects lines into pages as they come.
class PageBuilder
{
public:
    PageBuilder(int32 columns, int32 rows) : fColumns(columns), fRows(rows) {}

    void Append(std::string_view character)
    {
        if (character == "\t") {
            // From column 6 a tab gives 2 spaces, from column 8 a full 8. It stops at the right
            // edge rather than running on into the next line.
            int32 spaces = TextPaginator::kTabWidth - fColumn % TextPaginator::kTabWidth;
            for (int32 i = 0; i < spaces && !fWrapPending; i++)
                AppendCell(" ");
            return;
        }
        AppendCell(character);
    }

    void EndLine()
    {
        fWrapPending = false;
        PushLine();
    }

    void EndPage()
    {
        // After a line feed fLine is empty, so the form feed adds no blank row.
        if (!fLine.empty())
            EndLine();
        fPages.push_back(std::move(fPage));
        fPage.clear();
    }

    std::vector<TextPaginator::Page> Finish()
    {
        if (!fLine.empty())
            PushLine();
        // A form feed at the very end adds no blank page.
        if (!fPage.empty() || fPages.empty())
            fPages.push_back(std::move(fPage));
        return std::move(fPages);
    }

private:
    void AppendCell(std::string_view character)
    {
        if (fWrapPending) {
            fWrapPending = false;
            PushLine();
        }
        fLine += character;
        if (++fColumn == fColumns)
            fWrapPending = true;
    }

    void PushLine()
    {
        if (int32(fPage.size()) == fRows) {
            fPages.push_back(std::move(fPage));
            fPage.clear();
        }
        fPage.push_back(std::move(fLine));
        fLine.clear();
        fColumn = 0;
    }

    int32 fColumns;
    int32 fRows;
    int32 fColumn = 0;
    // The line is full: the next character starts a new one, unless a line feed comes first.
    bool fWrapPending = false;
    std::string fLine;
    TextPaginator::Page fPage;
    std::vector<TextPaginator::Page> fPages;
};

} // namespace

// Without the floor of 1, fColumn would never count up to a zero fColumns and no line would wrap.
TextPaginator::TextPaginator(int32 columns, int32 rowsPerPage)
    : fColumns(std::max(columns, int32(1))), fRows(std::max(rowsPerPage, int32(1)))
{
}

std::vector<TextPaginator::Page> TextPaginator::Paginate(std::string_view text) const
{
    PageBuilder builder(fColumns, fRows);
    size_t at = 0;
    while (at < text.size()) {
        char c = text[at];
        if (c == '\n') {
            builder.EndLine();
            at++;
        } else if (c == '\f') {
            builder.EndPage();
            at++;
            if (at < text.size() && text[at] == '\n')
                at++; // a form feed on a line of its own ends that line as well
        } else if (c == '\r') {
            at++;
        } else {
            size_t length = 1;
            while (at + length < text.size() && is_continuation_byte(text[at + length]))
                length++;
            builder.Append(text.substr(at, length));
            at += length;
        }
    }
    return builder.Finish();
}

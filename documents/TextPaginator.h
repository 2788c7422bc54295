#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <SupportDefs.h>

// Lays plain UTF-8 text out in a grid of fixed-width character cells: tabs expanded to the
// next multiple of eight columns, long lines wrapped at the last column, and a form feed
// starting a new page. Line ends may be LF or CR LF.
class TextPaginator
{
public:
    using Page = std::vector<std::string>;

    static constexpr int32 kTabWidth = 8;

    TextPaginator(int32 columns, int32 rowsPerPage);

    // At least one page, blank for empty text.
    std::vector<Page> Paginate(std::string_view text) const;

private:
    int32 fColumns;
    int32 fRows;
};

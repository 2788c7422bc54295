/*
 * Checks how text is split into pages of rows, comparing whole nested page lists so that a stray
 * blank row or page fails too. One paginator serves all the cases, so a result must not depend on
 * the text before it.
 */
#include <gtest/gtest.h>

#include "documents/TextPaginator.h"

namespace
{

using Pages = std::vector<TextPaginator::Page>;

TEST(TextPaginator, LaysTextOutInPages)
{
    struct Case {
        const char* name;
        const char* text;
        Pages pages;
    };
    // Pages of 3 rows of 8 columns.
    const Case cases[] = {
        {"empty text is one blank page", "", {{}}},
        {"lines and CR LF", "ab\r\ncd\n", {{"ab", "cd"}}},
        {"blank lines are kept", "a\n\nb", {{"a", "", "b"}}},
        {"tabs go to the next multiple of eight",
         "a\tb\n\tc",
         {{"a       ", "b", "        "}, {"c"}}},
        {"a full line ends at its line feed", "12345678\nx", {{"12345678", "x"}}},
        {"long lines wrap", "1234567890abcdefghij", {{"12345678", "90abcdef", "ghij"}}},
        {"a full page goes on to the next", "1\n2\n3\n4", {{"1", "2", "3"}, {"4"}}},
        {"form feeds start pages", "a\fb\n\f\fc", {{"a"}, {"b"}, {}, {"c"}}},
        {"a final form feed adds no page", "a\n\f\n", {{"a"}}},
        {"characters are counted, not bytes", "äöü€ÄÖÜ€x", {{"äöü€ÄÖÜ€", "x"}}},
    };
    // In the tab case "a" and seven spaces fill row one, "b" wraps to row two, the second tab
    // fills row three, and "c" starts a new page.
    TextPaginator paginator(8, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paginator.Paginate(c.text), c.pages);
    }
}

} // namespace

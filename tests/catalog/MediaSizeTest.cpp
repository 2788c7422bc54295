/*
 * Checks the media size table against itself: the dimensions written in each PWG name are
 * converted to points and compared with the stored width and height, and the names are checked for
 * duplicates and for the expected sheets.
 */
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "catalog/MediaSize.h"

namespace
{

// The size a PWG self-describing name states, such as "na_letter_8.5x11in", in points.
bool size_from_pwg_name(const char* name, double* width, double* height)
{
    // PWG names contain several underscores and the size follows the last, so "na_letter_8.5x11in"
    // leaves "8.5x11in" to scan.
    const char* size = std::strrchr(name, '_');
    char unit[3] = {};
    if (size == nullptr || std::sscanf(size + 1, "%lfx%lf%2s", width, height, unit) != 3)
        return false;
    // An inch is 72 points and 25.4 mm, so 8.5in becomes 612 and 210mm about 595.28. Other units
    // are rejected by the return value.
    const double scale = std::strcmp(unit, "in") == 0 ? 72 : 72 / 25.4;
    *width *= scale;
    *height *= scale;
    return std::strcmp(unit, "in") == 0 || std::strcmp(unit, "mm") == 0;
}

} // namespace

TEST(MediaSizeTest, SizesAgreeWithTheirPwgNamesAndNamesAreUnique)
{
    // PWG and PPD names share one set, so a name may not repeat even across the two kinds.
    std::set<std::string> names;
    for (const MediaSize& media : bjc_media_sizes()) {
        SCOPED_TRACE(media.pwgName);
        double width, height;
        ASSERT_TRUE(size_from_pwg_name(media.pwgName, &width, &height));
        EXPECT_NEAR(media.width, width, 0.01);
        EXPECT_NEAR(media.height, height, 0.01);
        EXPECT_LT(media.width, media.height);
        EXPECT_TRUE(names.insert(media.pwgName).second);
        EXPECT_TRUE(names.insert(media.ppdName).second);
        EXPECT_STRNE(media.displayName, "");
    }
}

TEST(MediaSizeTest, HoldsTheSheetsThePrintersTakeWithLetterFirst)
{
    std::set<std::string> ppdNames;
    for (const MediaSize& media : bjc_media_sizes())
        ppdNames.insert(media.ppdName);
    for (const char* name : {"Letter", "Legal", "A4", "A5", "B5", "Executive", "Env10", "EnvDL"})
        EXPECT_EQ(ppdNames.count(name), 1u) << name;
    EXPECT_STREQ(bjc_media_sizes().front().ppdName, "Letter");
}

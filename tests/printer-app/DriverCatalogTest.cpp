/*
 * Loads the catalog from the model files of the source tree and checks the drivers it offers.
 * Lists, lookups and descriptions all come from what Load has read, so each test makes its own
 * catalog and calls Load before anything else. A driver is then looked for by device ID, by model
 * name or by driver name, and a model that cannot print must not turn up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DriverCatalog.h"

namespace
{

// STIPPLE_SOURCE_DIR has to be defined as the source tree's path when the tests are built.
std::string ModelDirectory()
{
    return std::string(STIPPLE_SOURCE_DIR) + "/data/bubblejet";
}

// A driver name the catalog gave for input, null where none is expected.
void ExpectDriver(const char* found, const char* expected, const char* input)
{
    if (expected == nullptr)
        EXPECT_EQ(found, nullptr) << input;
    else
        EXPECT_STREQ(found, expected) << input;
}

} // namespace

TEST(DriverCatalogTest, OneDriverForEveryBjcModel)
{
    DriverCatalog catalog;
    ASSERT_EQ(catalog.Load(ModelDirectory().c_str()), B_OK);
    // Tells an empty catalog apart from one that only lacks the bjc-600, which would otherwise
    // fail in the same place below.
    ASSERT_GT(catalog.CountDrivers(), 0);
    bool hasBjc600 = false;
    for (int i = 0; i < catalog.CountDrivers(); i++) {
        const pappl_pr_driver_t& driver = catalog.Drivers()[i];
        const PrinterModel* model = catalog.FindModel(driver.name);
        // Ends the test on a driver without a model, since the next lines read through the
        // pointer.
        ASSERT_NE(model, nullptr) << driver.name;
        EXPECT_EQ(model->printerClass, "bjc") << driver.name;
        EXPECT_EQ(driver.device_id, model->deviceId);
        hasBjc600 = hasBjc600 || strcmp(driver.name, "bjc-600") == 0;
    }
    EXPECT_TRUE(hasBjc600);
    // The BJ-130e cannot print, so no driver offers it.
    EXPECT_EQ(catalog.FindModel("bj-130e"), nullptr);
}

TEST(DriverCatalogTest, ADirectoryWithoutModelsIsAnError)
{
    DriverCatalog catalog;
    EXPECT_NE(catalog.Load("/nonexistent"), B_OK);
}

TEST(DriverCatalogTest, MatchesDeviceIdsByMakerAndModel)
{
    DriverCatalog catalog;
    ASSERT_EQ(catalog.Load(ModelDirectory().c_str()), B_OK);
    // Short and long keys both count, MFG or MANUFACTURER and MDL or MODEL, and letter case does
    // not: CANON with bjc-4300 finds a driver. The maker has to fit too, so an Epson BJC-600 finds
    // none.
    const std::pair<const char*, const char*> cases[] = {
        {"MFG:Canon;MDL:BJC-600;CMD:BJL;CLS:PRINTER;", "bjc-600"},
        {"MANUFACTURER:CANON;MODEL:bjc-4300;COMMAND SET:BJL;", "bjc-4300"},
        {"MFG:Epson;MDL:BJC-600;", nullptr},
        {"MFG:Canon;MDL:BJC-9999;", nullptr},
        {"MFG:Canon;MDL:BJ-130e;", nullptr},
        {"", nullptr},
    };
    for (const auto& [deviceId, driver] : cases)
        ExpectDriver(catalog.MatchDevice(deviceId), driver, deviceId);
}

TEST(DriverCatalogTest, NamesADriverByAnySpellingOfItsModel)
{
    DriverCatalog catalog;
    ASSERT_EQ(catalog.Load(ModelDirectory().c_str()), B_OK);
    // The answer is the catalog's own lower-case name, whatever the spelling asked for: BJC-600
    // gives bjc-600.
    const std::pair<const char*, const char*> cases[] = {
        {"bjc-600", "bjc-600"}, {"BJC-600", "bjc-600"}, {"Bjc-4300", "bjc-4300"},
        {"BJC-9999", nullptr},  {"BJ-130e", nullptr},   {"", nullptr},
    };
    for (const auto& [name, driver] : cases)
        ExpectDriver(catalog.DriverNamed(name), driver, name);
}

TEST(DriverCatalogTest, DescribesThePrinterOfAModel)
{
    DriverCatalog catalog;
    ASSERT_EQ(catalog.Load(ModelDirectory().c_str()), B_OK);
    // Zeroed first, so a field that DescribePrinter leaves alone fails the checks for a value
    // below.
    pappl_pr_driver_data_t data{};
    ASSERT_TRUE(catalog.DescribePrinter("bjc-600", &data));
    EXPECT_STREQ(data.make_and_model, "Canon BJC-600");
    // The model's 180 and 360 dpi, 360 the default.
    EXPECT_EQ(data.num_resolution, 2);
    EXPECT_EQ(data.x_resolution[0], 180);
    EXPECT_EQ(data.x_resolution[1], 360);
    EXPECT_EQ(data.x_default, 360);
    // Ghostscript's six media: the BJC-600 has no glossy ones.
    EXPECT_EQ(data.num_type, 6);
    EXPECT_STREQ(data.type[0], "stationery");
    EXPECT_EQ(data.raster_types, PAPPL_PWG_RASTER_TYPE_SGRAY_8 | PAPPL_PWG_RASTER_TYPE_SRGB_8);
    EXPECT_EQ(data.color_supported,
              PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_MONOCHROME | PAPPL_COLOR_MODE_COLOR);
    // Monochrome stays the default even though the model can print colour.
    EXPECT_EQ(data.color_default, PAPPL_COLOR_MODE_MONOCHROME);
    EXPECT_STREQ(data.media_default.size_name, "na_letter_8.5x11in");
    EXPECT_GE(data.num_media, 8);
    // 10 points at the sides, 20 at the bottom, in hundredths of a millimetre.
    EXPECT_EQ(data.left_right, 353);
    // 20 points are 20 * 2540 / 72 = 705.6, rounded to 706; the 10 points at the sides are 352.8
    // and so 353. Cutting off the fraction would give 705 and 352.
    EXPECT_EQ(data.bottom_top, 706);
    EXPECT_EQ(data.media_ready[0].left_margin, 353);
    EXPECT_NE(data.icons[0].datalen, 0u);
    EXPECT_NE(data.rwriteline_cb, nullptr);
    EXPECT_FALSE(catalog.DescribePrinter("bjc-9999", &data));
}

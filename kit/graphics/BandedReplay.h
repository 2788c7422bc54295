#pragma once

#include <functional>

#include <SupportDefs.h>

// How many bands a replay onto a surface of `rows` rows is split into: 1 when the surface
// is too small or too few cores are idle for bands to pay.
int band_count(int32 rows);

// While one lives, every replay onto a bitmap of at least two rows uses exactly `count`
// bands whatever the size and the cores, so that tests can put band edges where they like;
// 1 makes every replay serial.
class BandCountOverride
{
public:
    explicit BandCountOverride(int count);
    ~BandCountOverride();
    BandCountOverride(const BandCountOverride&) = delete;
    BandCountOverride& operator=(const BandCountOverride&) = delete;
};

// Splits rows [0, rows) into `count` bands of nearly equal height and runs work(top, bottom)
// for each at the same time, returning when all are done. Called from within a band, it runs
// the bands one after the other on that band's thread.
void for_each_band(int32 rows, int count, const std::function<void(int32, int32)>& work);

/*
 * Times drawing on a letter-size bitmap at 360 dpi, and the recording, replaying and unflattening
 * of pictures. The drawing benchmarks build a Page, which keeps its bitmap locked for as long as
 * it lives, and call Sync inside the timed loop so that queued drawing is counted. Pictures are
 * recorded in unscaled 1/72-inch units and grow to page size when replayed through the page's
 * view. Setup such as recording the text stays outside the loops, except where recording is what
 * is measured.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <Bitmap.h>
#include <DataIO.h>
#include <Font.h>
#include <Picture.h>
#include <View.h>

namespace
{

// A letter page, 612 by 792 units of 1/72 inch, at 360 dpi: bounds (0, 0, 3060, 3960).
constexpr float kScale = 5;
const BRect kPage(0, 0, 612 * kScale, 792 * kScale);

struct Page {
    std::unique_ptr<BBitmap> bitmap = std::make_unique<BBitmap>(kPage, B_RGB32, true);
    BView* view = new BView(kPage, "", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);

    Page()
    {
        // From here the bitmap owns the view and deletes it, which is why view is a raw pointer.
        bitmap->AddChild(view);
        bitmap->Lock();
        // With the scale of 5, a point recorded at (72, 84) lands at pixel (360, 420).
        view->SetScale(kScale);
    }
    // The destructor body runs before the members are destroyed, so the bitmap still exists when
    // it is unlocked.
    ~Page() { bitmap->Unlock(); }
};

// Sixty lines of 10-point text with 1-inch margins, as a text document prints.
BPicture TextPage()
{
    BView recorder(BRect(0, 0, 611, 791), "", 0, 0);
    BPicture picture;
    recorder.BeginPicture(&picture);
    recorder.SetFontSize(10);
    const std::string line =
        "The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs.";
    // Baselines run from 84 to 84 + 10.8 * 59 = 721.2.
    for (int i = 0; i < 60; i++)
        recorder.DrawString(line.c_str(), BPoint(72, 84 + 10.8f * i));
    recorder.EndPicture();
    return picture;
}

void BM_FillLetterPage(benchmark::State& state)
{
    Page page;
    page.view->SetHighColor(255, 255, 255);
    for (auto _ : state) {
        page.view->FillRect(page.view->Bounds());
        page.view->Sync();
        benchmark::DoNotOptimize(page.bitmap->Bits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * page.bitmap->BitsLength());
}
BENCHMARK(BM_FillLetterPage)->Unit(benchmark::kMillisecond);

void BM_ReplayTextPage(benchmark::State& state)
{
    Page page;
    BPicture picture = TextPage();
    for (auto _ : state) {
        // DrawPicture without a point draws at the pen, so each pass puts the pen back at the
        // origin.
        page.view->MovePenTo(0, 0);
        page.view->DrawPicture(&picture);
        page.view->Sync();
    }
    // 60 lines of 78 characters, spaces included, make 4680; change this along with the text in
    // TextPage.
    state.counters["glyphs"] = 60 * 78;
}
BENCHMARK(BM_ReplayTextPage)->Unit(benchmark::kMillisecond);

// What splitting a replay into bands costs by itself: a picture that draws one dot.
void BM_ReplayDotPage(benchmark::State& state)
{
    Page page;
    BView recorder(BRect(0, 0, 611, 791), "", 0, 0);
    BPicture picture;
    recorder.BeginPicture(&picture);
    recorder.FillRect(BRect(300, 400, 300, 400));
    recorder.EndPicture();
    for (auto _ : state) {
        page.view->DrawPicture(&picture, B_ORIGIN);
        page.view->Sync();
    }
}
BENCHMARK(BM_ReplayDotPage)->Unit(benchmark::kMicrosecond);

void BM_UnflattenTextPage(benchmark::State& state)
{
    BMallocIO flat;
    TextPage().Flatten(&flat);
    for (auto _ : state) {
        // A new stream in each pass starts reading at position 0 of the same flattened bytes.
        BMemoryIO stream(flat.Buffer(), flat.BufferLength());
        BPicture picture;
        benchmark::DoNotOptimize(picture.Unflatten(&stream));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(flat.BufferLength()));
}
BENCHMARK(BM_UnflattenTextPage)->Unit(benchmark::kMicrosecond);

// A full-page photograph at 360 dpi recorded into a picture: its flattened form
// compresses the pixels.
void BM_RecordPageBitmap(benchmark::State& state)
{
    BBitmap photo(kPage, B_RGB32);
    auto* pixels = static_cast<uint8*>(photo.Bits());
    // The low bits change from byte to byte and the shifted term every 2048 bytes, so the pixels
    // are not one flat colour: byte 0 is 0, byte 1 is 7, byte 2048 is 1.
    for (int32 i = 0; i < photo.BitsLength(); i++)
        pixels[i] = uint8((i * 7) ^ (i >> 11));
    BView recorder(BRect(0, 0, 611, 791), "", 0, 0);
    for (auto _ : state) {
        BPicture picture;
        recorder.BeginPicture(&picture);
        recorder.DrawBitmap(&photo, BRect(0, 0, 611, 791));
        recorder.EndPicture();
        benchmark::DoNotOptimize(picture.FlattenedSize());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * photo.BitsLength());
}
BENCHMARK(BM_RecordPageBitmap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

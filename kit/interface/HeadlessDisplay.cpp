/*
 * Provides windows that ignore showing, moving and presenting, and keep just the title and look.
 * Those two are needed when a screenshot is written, since the decoration is drawn around the
 * content at that moment.
 */
#include <HeadlessDisplay.h>

#include <string>

#include <cairo.h>

#include <Decorator.h>

namespace
{

class HeadlessWindow : public DisplayWindow
{
public:
    explicit HeadlessWindow(const DisplayWindowSpec& spec) : fTitle(spec.title), fLook(spec.look) {}

    void Show() override {}
    void Hide() override {}
    void SetFrame(BRect) override {}
    void SetTitle(const char* title) override { fTitle = title; }
    void SetSizeLimits(float, float, float, float) override {}
    void Present(cairo_surface_t*, BRect) override {}

    status_t WriteScreenshot(cairo_surface_t* content, const char* pngPath) override
    {
        // The framed image belongs to this function, so it is destroyed whether or not the write
        // succeeded.
        cairo_surface_t* image = Decorator::Frame(content, fTitle.c_str(), fLook);
        cairo_status_t status = cairo_surface_write_to_png(image, pngPath);
        cairo_surface_destroy(image);
        return status == CAIRO_STATUS_SUCCESS ? B_OK : B_IO_ERROR;
    }

private:
    std::string fTitle;
    window_look fLook;
};

} // namespace

std::unique_ptr<DisplayWindow> HeadlessDisplay::CreateWindow(BWindow*,
                                                             const DisplayWindowSpec& spec)
{
    return std::make_unique<HeadlessWindow>(spec);
}

BRect HeadlessDisplay::ScreenFrame() const
{
    // Rectangle edges are inclusive, so this is 1280 by 1024 pixels.
    return BRect(0, 0, 1279, 1023);
}

/*
 * Times two jobs of the window system: the whole life of a modal dialog, and a full redraw of a
 * scrolled list. In the modal run the button's message reaches the window, which releases a
 * semaphore the benchmark loop is waiting on, and the loop then quits the window. The drawing run
 * builds its window once, ahead of the timed loop.
 */
#include <cstdlib>

#include <benchmark/benchmark.h>

#include <Automation.h>
#include <Box.h>
#include <Button.h>
#include <ListView.h>
#include <Message.h>
#include <OS.h>
#include <ScrollView.h>
#include <StringItem.h>
#include <Window.h>

namespace
{

enum : uint32 {
    kOk = 0x6f6b5f5f, // 'ok__'
};

// Runs during static initialisation, so the variable is set before main starts and a benchmark
// opens its first window.
const bool kHeadless = [] { return setenv("STIPPLE_DISPLAY", "headless", 1) == 0; }();

class OkWindow : public BWindow
{
public:
    OkWindow(sem_id done)
        : BWindow(BRect(0, 0, 200, 100), "Bench", B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
                  B_NOT_ZOOMABLE),
          fDone(done)
    {
        auto* panel = new BBox(Bounds(), "panel", B_FOLLOW_ALL_SIDES, 0x2C000000, B_PLAIN_BORDER);
        auto* ok = new BButton(BRect(110, 60, 190, 90), nullptr, "OK", new BMessage(kOk));
        panel->AddChild(ok);
        ok->MakeDefault(true);
        AddChild(panel);
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->what == kOk)
            release_sem(fDone);
        else
            BWindow::MessageReceived(message);
    }

private:
    // Created and deleted by the benchmark function; the window only releases it.
    sem_id fDone;
};

// Build, show, press OK through automation, wait, lock and quit: the driver's modal run.
void ModalRoundTrip(benchmark::State& state)
{
    sem_id done = create_sem(0, "bench");
    for (auto _ : state) {
        auto* window = new OkWindow(done);
        window->Show();
        Automation::PressButton("Bench", "OK");
        // The count starts at 0, so one handled press lets one iteration through.
        acquire_sem(done);
        // Quit() needs the lock and destroys the window, hence no delete here.
        window->Lock();
        window->Quit();
    }
    delete_sem(done);
}
BENCHMARK(ModalRoundTrip)->Unit(benchmark::kMicrosecond);

// Drawing the whole of a 600 by 600 window holding a list of 200 rows in a scroll view.
void RenderListWindow(benchmark::State& state)
{
    auto* window =
        new BWindow(BRect(0, 0, 600, 600), "Render", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    auto* list =
        new BListView(BRect(10, 10, 576, 590), "list", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES);
    for (int i = 0; i < 200; i++)
        list->AddItem(new BStringItem(("row " + std::to_string(i)).c_str()));
    list->Select(3);
    window->AddChild(new BScrollView("scroll", list, B_FOLLOW_ALL_SIDES, 0, false, true));
    window->Show();
    // Held across the whole loop, because the view and window calls need it.
    window->Lock();
    BView* top = window->ChildAt(0);
    for (auto _ : state) {
        // Marks everything dirty again; without it a later pass would time an update with nothing
        // to draw.
        top->Invalidate();
        window->UpdateIfNeeded();
    }
    window->Quit();
}
BENCHMARK(RenderListWindow)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

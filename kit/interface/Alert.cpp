/*
 * Lays out a modal alert in the constructor and then turns one button press into the return value
 * of a blocking call. Build creates the buttons, wraps the text, sizes the window from both and
 * hands the finished lines to a background view that draws them. Go then shows the window and
 * waits on the semaphore fDone, while the window's thread receives the button's message and passes
 * its index to Press. Press stores the index in fPressed and releases the semaphore. Go must
 * therefore run on another thread than the alert's own, which has to stay free to handle the
 * press.
 */
#include <Alert.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <AlertSink.h>
#include <Button.h>
#include <DisplayBackend.h>
#include <Font.h>
#include <Message.h>
#include <Theme.h>
#include <View.h>
#include <WindowRegistry.h>

namespace
{

enum : uint32 {
    kMsgButton = 0x5f414254, // '_ABT', with the button's "index"
};

// The least width; a wide button row makes the window wider.
constexpr float kWidth = 310;
constexpr float kMargin = 10;
constexpr float kStripeWidth = 30;
// The icon covers columns 18 to 49, so it straddles the stripe's right edge at 30 and leaves five
// columns free before text at 55.
constexpr float kIconLeft = 18;
constexpr float kIconTop = 6;
constexpr float kIconSize = 32;
constexpr float kTextLeftWithIcon = 55;
constexpr float kButtonGap = 8;
constexpr float kButtonSpacing = 12;
constexpr float kUsualButtonWidth = 75;

// Build reserves room with this height and Draw steps by it, so both have to use the same value
// for the text to stay clear of the buttons.
float LineHeight()
{
    font_height height;
    be_plain_font->GetHeight(&height);
    return std::ceil(height.ascent + height.descent + height.leading);
}

// Greedy word wrap in the plain font; a line break in the text always starts a new line.
std::vector<std::string> Wrap(const std::string& text, float width)
{
    // An empty paragraph still yields one empty line: "a\n\nb" gives three lines, and empty text
    // gives one.
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? end : end - start);
        std::string line;
        size_t position = 0;
        // The position may equal the size, after a trailing space or in an empty paragraph; the
        // word is then empty and the loop ends at the break below.
        while (position <= paragraph.size()) {
            size_t space = paragraph.find(' ', position);
            std::string word = paragraph.substr(
                position, space == std::string::npos ? std::string::npos : space - position);
            std::string longer = line.empty() ? word : line + " " + word;
            // A word wider than the limit is not split: it gets a line of its own and runs past
            // the width.
            if (!line.empty() && be_plain_font->StringWidth(longer.c_str()) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            if (space == std::string::npos)
                break;
            position = space + 1;
        }
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The alert's background: the stripe down its left side, the icon and the text.
class AlertView : public BView
{
public:
    // The lines arrive already wrapped for the window's width; drawing does not wrap them again.
    AlertView(BRect frame, std::vector<std::string> lines, float textLeft, alert_type type)
        : BView(frame, "alert", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fLines(std::move(lines)),
          fTextLeft(textLeft), fType(type)
    {
        SetViewColor(Theme::kPanel);
    }

    void Draw(BRect) override
    {
        if (fType != B_EMPTY_ALERT) {
            SetHighColor(make_color(184, 184, 184));
            FillRect(BRect(0, 0, kStripeWidth - 1, Bounds().bottom));
            DrawIcon();
        }
        // Measured after DrawIcon, which changes the view's font and sets it back to the plain
        // one.
        font_height height;
        GetFontHeight(&height);
        float lineHeight = LineHeight();
        SetHighColor(Theme::kText);
        SetLowColor(Theme::kPanel);
        for (size_t i = 0; i < fLines.size(); i++) {
            float baseline = kMargin + i * lineHeight + std::ceil(height.ascent);
            DrawString(fLines[i].c_str(), BPoint(fTextLeft, baseline));
        }
    }

private:
    void DrawIcon()
    {
        BRect icon(kIconLeft, kIconTop, kIconLeft + kIconSize - 1, kIconTop + kIconSize - 1);
        rgb_color fill = Theme::kFocus;
        const char* mark = "i";
        switch (fType) {
        case B_IDEA_ALERT:
            fill = make_color(255, 216, 0);
            mark = "?";
            break;
        case B_WARNING_ALERT:
            fill = make_color(255, 168, 0);
            mark = "!";
            break;
        case B_STOP_ALERT:
            fill = make_color(216, 0, 0);
            mark = "!";
            break;
        default:
            break;
        }
        SetHighColor(fill);
        FillEllipse(icon);
        SetHighColor(Theme::kDarkShadow);
        StrokeEllipse(icon);
        SetFont(be_bold_font);
        SetFontSize(20);
        font_height height;
        GetFontHeight(&height);
        // The bold font has to be set by now, because StringWidth measures in the view's current
        // font.
        float x = icon.left + std::floor((kIconSize - StringWidth(mark)) / 2);
        // Centres the span from ascent to descent: with ascent 19 and descent 5 the baseline is 6
        // + 23 = 29, so the glyph box runs from 10 to 34 around the icon's middle at 22.
        float y = icon.top + std::floor((kIconSize + height.ascent - height.descent) / 2);
        SetHighColor(fType == B_IDEA_ALERT ? Theme::kText : Theme::kLight);
        SetLowColor(fill);
        DrawString(mark, BPoint(x, y));
        SetFont(be_plain_font);
    }

    std::vector<std::string> fLines;
    float fTextLeft;
    alert_type fType;
};

} // namespace

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width width, alert_type type)
    : BWindow(BRect(0, 0, kWidth, 100), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
              B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE |
                  B_ASYNCHRONOUS_CONTROLS),
      fText(text != nullptr ? text : ""), fDone(create_sem(0, "alert"))
{
    const char* labels[3] = {button0, button1, button2};
    // Counting stops at the first null label, so a third label after a null second one is ignored.
    int32 count = 0;
    while (count < 3 && labels[count] != nullptr)
        count++;
    Build(labels, count, width, type);
}

BAlert::~BAlert()
{
    delete_sem(fDone);
}

void BAlert::Build(const char* const labels[], int32 count, button_width width, alert_type type)
{
    std::vector<float> widths;
    float buttonHeight = 0;
    for (int32 i = 0; i < count; i++) {
        fButtons[i] = new BButton(BRect(0, 0, 0, 0), nullptr, labels[i], new BMessage(kMsgButton),
                                  B_FOLLOW_NONE);
        fButtons[i]->Message()->AddInt32("index", i);
        float preferred = 0;
        fButtons[i]->GetPreferredSize(&preferred, &buttonHeight);
        // For labels 30 and 80 wide, the preferred widths are 75 and 104. B_WIDTH_FROM_LABEL drops
        // the minimum and gives 54 and 104; B_WIDTH_FROM_WIDEST makes both 104 once all are known.
        if (width == B_WIDTH_FROM_LABEL)
            preferred = std::ceil(be_plain_font->StringWidth(labels[i])) + 24;
        else if (width == B_WIDTH_AS_USUAL)
            preferred = std::max(preferred, kUsualButtonWidth);
        widths.push_back(preferred);
    }
    fButtonCount = count;
    if (width == B_WIDTH_FROM_WIDEST && !widths.empty())
        std::fill(widths.begin(), widths.end(), *std::max_element(widths.begin(), widths.end()));

    float rowWidth = 0;
    for (float w : widths)
        rowWidth += w;
    rowWidth += kButtonGap * std::max(0, count - 1);
    float windowWidth = std::max(kWidth, rowWidth + 2 * kMargin);
    float textLeft = type == B_EMPTY_ALERT ? kMargin : kTextLeftWithIcon;
    std::vector<std::string> lines = Wrap(fText, windowWidth - kMargin - textLeft);
    float contentBottom = kMargin + lines.size() * LineHeight();
    if (type != B_EMPTY_ALERT)
        contentBottom = std::max(contentBottom, kIconTop + kIconSize);
    float buttonTop = std::ceil(contentBottom + kButtonSpacing);
    float windowHeight = buttonTop + buttonHeight + kMargin;

    // Comes before the view is made, since the view takes its frame from Bounds().
    ResizeTo(windowWidth, windowHeight);
    auto* view = new AlertView(Bounds(), std::move(lines), textLeft, type);
    float right = windowWidth - kMargin;
    // Placed from the right edge leftwards: in a 310 wide window two buttons of 75 start at 225
    // and 142.
    for (int32 i = count - 1; i >= 0; i--) {
        fButtons[i]->ResizeTo(widths[i], buttonHeight);
        fButtons[i]->MoveTo(right - widths[i], buttonTop);
        right -= widths[i] + kButtonGap;
        view->AddChild(fButtons[i]);
    }
    if (count > 0)
        fButtons[count - 1]->MakeDefault(true);
    AddChild(view);

    BRect screen = DisplayBackend::Default().ScreenFrame();
    MoveTo(std::floor((screen.Width() - windowWidth) / 2), std::floor(screen.Height() / 4));
}

int32 BAlert::Go()
{
    if (fButtonCount == 0) {
        // Nothing could ever answer it.
        Quit();
        return -1;
    }
    bool answer = WindowRegistry::Get().AnswersAlerts();
    Show();
    if (answer) {
        std::string text = fText;
        // Line breaks become spaces so that the report stays on one line.
        std::replace(text.begin(), text.end(), '\n', ' ');
        report_alert((std::string(Title()) + ": " + text).c_str());
        // Takes the same route as a real press, through the window's message loop, and names the
        // last button, the default one.
        BMessage press(kMsgButton);
        press.AddInt32("index", fButtonCount - 1);
        PostMessage(&press);
    }
    status_t status;
    // A press that comes before this wait is not lost, as the semaphore keeps its count. Only an
    // interrupted wait is repeated; after another error fPressed may still be -1, which is then
    // returned.
    do {
        status = acquire_sem(fDone);
    } while (status == B_INTERRUPTED);
    // Quit needs the looper locked, and the index is copied first because the alert is gone
    // afterwards.
    Lock();
    int32 pressed = fPressed;
    Quit();
    return pressed;
}

const char* BAlert::Text() const
{
    return fText.c_str();
}

int32 BAlert::CountButtons() const
{
    return fButtonCount;
}

BButton* BAlert::ButtonAt(int32 index) const
{
    return index >= 0 && index < fButtonCount ? fButtons[index] : nullptr;
}

void BAlert::MessageReceived(BMessage* message)
{
    if (message->what == kMsgButton) {
        Press(message->FindInt32("index"));
        return;
    }
    BWindow::MessageReceived(message);
}

void BAlert::DispatchMessage(BMessage* message, BHandler* target)
{
    // With a single button, Escape is passed on like other keys.
    if (message->what == B_KEY_DOWN && target == this && fButtonCount > 1) {
        const char* bytes = message->FindString("bytes");
        if (bytes != nullptr && bytes[0] == B_ESCAPE && bytes[1] == '\0') {
            Press(0);
            return;
        }
    }
    BWindow::DispatchMessage(message, target);
}

bool BAlert::QuitRequested()
{
    // Go can still close the alert, because Quit does not ask here.
    return false;
}

// The first press answers; Go is on its way to close the alert.
void BAlert::Press(int32 index)
{
    // Later presses are dropped, so the semaphore is released at most once.
    if (fPressed >= 0 || index < 0 || index >= fButtonCount)
        return;
    // Stored before the release, since Go may wake at once and read it.
    fPressed = index;
    release_sem(fDone);
}

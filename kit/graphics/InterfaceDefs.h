#pragma once

#include <AppDefs.h>
#include <SupportDefs.h>

enum orientation : uint32 {
    B_HORIZONTAL = 0,
    B_VERTICAL = 1,
};

enum border_style : uint32 {
    B_PLAIN_BORDER = 0,
    B_FANCY_BORDER = 1,
    B_NO_BORDER = 2,
};

// View resizing modes. Four nibbles, from the high one down, say which parent edge the
// view's top, left, bottom and right edge keeps its distance to: 1 the parent's top,
// 2 its left, 3 its bottom, 4 its right, 5 its centre.
// The pieces combine with |: B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM keeps a view in the parent's
// bottom right corner.
enum : uint32 {
    B_FOLLOW_NONE = 0,
    B_FOLLOW_LEFT = 0x0202,
    B_FOLLOW_RIGHT = 0x0404,
    B_FOLLOW_LEFT_RIGHT = 0x0204,
    B_FOLLOW_TOP = 0x1010,
    B_FOLLOW_BOTTOM = 0x3030,
    B_FOLLOW_TOP_BOTTOM = 0x1030,
    B_FOLLOW_ALL_SIDES = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM,
    B_FOLLOW_LEFT_TOP = B_FOLLOW_LEFT | B_FOLLOW_TOP,
};

// The thickness of scroll bars, in pixels.
inline constexpr float B_V_SCROLL_BAR_WIDTH = 14;
inline constexpr float B_H_SCROLL_BAR_HEIGHT = 14;

// View flags.
enum : uint32 {
    B_FULL_UPDATE_ON_RESIZE = 0x80000000,
    B_WILL_DRAW = 0x20000000,
    B_PULSE_NEEDED = 0x10000000,
    B_NAVIGABLE_JUMP = 0x08000000,
    B_FRAME_EVENTS = 0x04000000,
    B_NAVIGABLE = 0x02000000,
};

// Keys as KeyDown receives them.
enum : uint8 {
    B_BACKSPACE = 0x08,
    B_TAB = 0x09,
    B_ENTER = 0x0a,
    B_RETURN = 0x0a,
    B_SPACE = 0x20,
    B_ESCAPE = 0x1b,
    B_LEFT_ARROW = 0x1c,
    B_RIGHT_ARROW = 0x1d,
    B_UP_ARROW = 0x1e,
    B_DOWN_ARROW = 0x1f,
};

// Window looks, feels and flags by their numbers.
enum window_look : uint32 {
    B_BORDERED_WINDOW_LOOK = 20,
    B_NO_BORDER_WINDOW_LOOK = 19,
    B_TITLED_WINDOW_LOOK = 1,
    B_DOCUMENT_WINDOW_LOOK = 11,
    B_MODAL_WINDOW_LOOK = 3,
    B_FLOATING_WINDOW_LOOK = 7,
};

enum window_feel : uint32 {
    B_NORMAL_WINDOW_FEEL = 0,
    B_MODAL_APP_WINDOW_FEEL = 1,
};

enum : uint32 {
    B_NOT_MOVABLE = 0x1,
    B_NOT_RESIZABLE = 0x2,
    B_NOT_CLOSABLE = 0x20,
    B_NOT_ZOOMABLE = 0x40,
    B_NOT_MINIMIZABLE = 0x4000,
    B_ASYNCHRONOUS_CONTROLS = 0x80000,
};

enum : uint32 {
    B_CURRENT_WORKSPACE = 0,
};

// Alert button widths and types.
enum button_width : uint32 {
    B_WIDTH_AS_USUAL = 0,
    B_WIDTH_FROM_WIDEST = 1,
    B_WIDTH_FROM_LABEL = 2,
};

enum alert_type : uint32 {
    B_EMPTY_ALERT = 0,
    B_INFO_ALERT = 1,
    B_IDEA_ALERT = 2,
    B_WARNING_ALERT = 3,
    B_STOP_ALERT = 4,
};

enum list_view_type : uint32 {
    B_SINGLE_SELECTION_LIST = 0,
    B_MULTIPLE_SELECTION_LIST = 1,
};

// Messages the window and controls use among themselves. Mouse messages carry "where" (a
// point in window coordinates), "buttons" (int32) and, for B_MOUSE_DOWN, "clicks" (2 for a
// double click); B_MOUSE_WHEEL_CHANGED carries "be:wheel_delta_y" (float, positive
// downwards); B_KEY_DOWN carries "bytes" (a string); B_WINDOW_RESIZED "width" and "height",
// B_WINDOW_MOVED "where".
enum : uint32 {
    B_MOUSE_DOWN = 0x5f4d4457,          // '_MDW'
    B_MOUSE_UP = 0x5f4d5550,            // '_MUP'
    B_MOUSE_MOVED = 0x5f4d4d56,         // '_MMV'
    B_MOUSE_WHEEL_CHANGED = 0x5f4d5743, // '_MWC'
    B_KEY_DOWN = 0x5f4b5944,            // '_KYD'
    B_WINDOW_RESIZED = 0x5f575253,      // '_WRS'
    B_WINDOW_MOVED = 0x5f574d56,        // '_WMV'
    B_VIEW_RESIZED = 0x5f565253,        // '_VRS'
};

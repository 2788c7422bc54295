#pragma once

#include <GraphicsDefs.h>

// The look shared by the window frames and the controls: light gray panels lit from the top
// left, so raised edges are white above and left, and shadowed below and right.
namespace Theme
{

inline constexpr rgb_color kPanel = make_color(216, 216, 216);
inline constexpr rgb_color kLight = make_color(255, 255, 255);
inline constexpr rgb_color kShadow = make_color(152, 152, 152);
inline constexpr rgb_color kDarkShadow = make_color(96, 96, 96);
inline constexpr rgb_color kText = make_color(0, 0, 0);
inline constexpr rgb_color kDisabledText = make_color(144, 144, 144);
inline constexpr rgb_color kButtonFace = make_color(232, 232, 232);
inline constexpr rgb_color kButtonPressed = make_color(176, 176, 176);
inline constexpr rgb_color kDocument = make_color(255, 255, 255);
inline constexpr rgb_color kSelection = make_color(176, 196, 232);
inline constexpr rgb_color kFocus = make_color(0, 0, 229);
inline constexpr rgb_color kTab = make_color(255, 203, 0);
inline constexpr rgb_color kTabLight = make_color(255, 239, 153);
inline constexpr rgb_color kTabShadow = make_color(184, 136, 0);
inline constexpr rgb_color kFrame = make_color(200, 200, 200);

} // namespace Theme

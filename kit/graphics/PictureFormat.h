#pragma once

#include <cstddef>
#include <cstring>

#include <ByteOrder.h>
#include <SupportDefs.h>

// The flattened picture, as docs/formats.md describes it: a 12-byte header (the magic
// "SPic", the version and the total size) and a stream of operations, each a code and the
// size of what follows it.
inline constexpr char kPictureMagic[4] = {'S', 'P', 'i', 'c'};
// Pictures are written in the current version; the first, whose bitmaps are zlib streams
// rather than zstd frames, is still read.
inline constexpr uint32 kPictureVersion = 2;
inline constexpr uint32 kFirstPictureVersion = 1;
inline constexpr size_t kPictureHeaderSize = 12;
inline constexpr size_t kPictureOpHeaderSize = 8;

// Limits a flattened picture must keep; Unflatten refuses one beyond them.
inline constexpr size_t kMaxPictureSize = size_t(1) << 30;
inline constexpr int32 kMaxPictureNesting = 16;
inline constexpr int32 kMaxPictureStateDepth = 256;
inline constexpr uint32 kMaxClipRects = 1024;
// The total size, header included, that a flattened picture's header gives; 0 when the
// header is damaged: another magic, an unknown version, or a size outside the limits.
inline size_t flattened_picture_size(const uint8 (&header)[kPictureHeaderSize], uint32* version)
{
    *version = load_le32(header + 4);
    const uint32 size = load_le32(header + 8);
    if (std::memcmp(header, kPictureMagic, 4) != 0 || *version < kFirstPictureVersion ||
        *version > kPictureVersion || size < kPictureHeaderSize || size > kMaxPictureSize)
        return 0;
    return size;
}

// The largest window a bitmap's zstd frame may need: what the writer uses, so that a reader
// never holds more than this for one.
inline constexpr int kBitmapWindowLog = 20;

enum class PictureOp : uint32 {
    SetHighColor = 1,
    SetLowColor = 2,
    SetPenSize = 3,
    SetScale = 4,
    SetOrigin = 5,
    SetDrawingMode = 6,
    PushState = 7,
    PopState = 8,
    MovePenTo = 9,
    MovePenBy = 10,
    SetFont = 11,
    SetFontSize = 12,
    ClipToRegion = 13,
    ClearClipping = 14,

    StrokeLineTo = 32,
    StrokeLine = 33,
    StrokeRect = 34,
    FillRect = 35,
    StrokeRoundRect = 36,
    FillRoundRect = 37,
    StrokeEllipse = 38,
    FillEllipse = 39,
    StrokeArc = 40,
    FillArc = 41,
    StrokePolygon = 42,
    FillPolygon = 43,
    StrokeBezier = 44,
    FillBezier = 45,
    StrokeShape = 46,
    FillShape = 47,
    DrawString = 48,
    DrawBitmap = 49,
    DrawPicture = 50,
};

// Whether this version of the format defines the operation; a reader skips any other.
inline constexpr bool is_known_picture_op(PictureOp op)
{
    return (op >= PictureOp::SetHighColor && op <= PictureOp::ClearClipping) ||
           (op >= PictureOp::StrokeLineTo && op <= PictureOp::DrawPicture);
}

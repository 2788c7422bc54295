#pragma once

#include <span>

#include <SupportDefs.h>

class BPicture;
class BView;

// Reads the operation stream of a picture. Every operation is checked as it is read:
// sizes against the bytes that remain, counts against the operation's size, coordinates
// for being finite, bitmaps against the bitmap limits and by decompressing them, nested
// pictures against the nesting limit. Unknown operations are skipped by their size.
class PicturePlayer
{
public:
    // B_OK for a sound stream, B_BAD_DATA otherwise. depth counts the pictures around it.
    static status_t Validate(std::span<const uint8> ops, int32 depth);
    // Replays the stream onto the view, stopping at the first damaged operation. Pops
    // beyond the picture's own pushes are ignored and its pushes are undone at the end.
    static void Play(std::span<const uint8> ops, BView* view);
    // Whether replaying the stream in horizontal bands leaves the pixels one replay does. Not
    // when it draws bitmaps, whose sampling in cairo depends on the rows drawn at once, nor
    // when it clips to regions, whose edges cairo rasterises with the band's edges.
    static bool MatchesInBands(std::span<const uint8> ops);
    // The operations of a flattened picture held in `flat`, which must be exactly its
    // size; an empty span with *status set when the header is damaged.
    static std::span<const uint8> OpsOf(std::span<const uint8> flat, status_t* status);
    // Makes the picture hold these operations, which are not checked again.
    static void Adopt(BPicture* picture, std::span<const uint8> ops);
};

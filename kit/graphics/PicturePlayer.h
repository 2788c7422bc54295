#pragma once

#include <span>

#include <Rect.h>
#include <SupportDefs.h>

class BDataIO;
class BPicture;
class BView;
class BitmapDecoder;

// Reads the operation stream of a picture in the given format version. Every operation is
// checked as it is read: sizes against the bytes that remain, counts against the
// operation's size, coordinates for being finite, bitmaps against the bitmap limits and
// their data as far as it can be without decompressing it, nested pictures against the
// nesting limit. Unknown operations are skipped by their size, and a check tells whether
// it met any. A bitmap's pixels are
// decompressed once, when the picture is replayed, and straight into the target where
// they land on it one to one: damaged pixel data fails the replay.
class PicturePlayer
{
public:
    // B_OK for a sound stream, B_BAD_DATA otherwise. depth counts the pictures around it.
    // *unknownOperations tells whether the stream, or a picture nested in it, holds an
    // operation of a code this reader does not know.
    static status_t Validate(std::span<const uint8> ops, uint32 version, int32 depth,
                             bool* unknownOperations);
    // Replays the stream onto the view, stopping at the first damaged operation: false
    // then. Pops beyond the picture's own pushes are ignored and its pushes are undone at
    // the end.
    static bool Play(std::span<const uint8> ops, uint32 version, BView* view);
    // Replays a flattened picture as it is read from the stream, header and all, with its
    // origin at where, holding no more of it than one operation other than a bitmap or a
    // large nested picture, whose data is read as it is drawn. Every operation is checked
    // as it comes: B_BAD_DATA at the first damaged one, what came before it drawn.
    static status_t PlayFlattened(BDataIO* stream, BView* view, BPoint where);
    // Whether replaying the stream in horizontal bands leaves the pixels one replay does. Not
    // when it draws bitmaps, whose sampling in cairo depends on the rows drawn at once, nor
    // when it clips to regions, whose edges cairo rasterises with the band's edges.
    static bool MatchesInBands(std::span<const uint8> ops);
    // The operations of a flattened picture held in `flat`, which must be exactly its
    // size, and their version; an empty span with *status set when the header is damaged.
    static std::span<const uint8> OpsOf(std::span<const uint8> flat, uint32* version,
                                        status_t* status);
    // Makes the picture hold these operations, which are not checked again.
    static void Adopt(BPicture* picture, std::span<const uint8> ops, uint32 version);
    // Draws a bitmap of the stream onto the view; false when its data is damaged.
    static bool DrawBitmap(BView* view, BRect source, BRect destination, BitmapDecoder& decoder);
};

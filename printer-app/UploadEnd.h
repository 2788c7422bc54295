#pragma once

// Whether the request the calling thread reads ended before its body did: the client's
// connection closed before a chunked body's last chunk or before its Content-Length. The
// program's own httpRead2 (HttpRead.cpp) tells; PAPPL reads a raster document from the
// request on the thread that prints it, and takes such an end for the document's end.
class UploadEnd
{
public:
    static void NoteBrokenOff();
    static void Forget();
    static bool BrokeOff();
};

#pragma once

// A URI in the parts CUPS splits it into.
struct UriParts {
    char scheme[32] = {};
    char user[256] = {};
    char host[256] = {};
    int port = 0;
    char resource[1024] = {};

    // False for a URI CUPS cannot split.
    bool Split(const char* uri);
};

#pragma once

#include <cstring>
#include <vector>

#include <DataIO.h>

// A byte sink that keeps every Write as a piece of its own. It can be told to fail, or to
// take fewer bytes than it is given, from a given write on.
class RecordingStream : public BDataIO
{
public:
    enum class Fault { None, Error, Short };

    using Bytes = std::vector<unsigned char>;

    ssize_t Write(const void* buffer, size_t size) override
    {
        const int index = writes++;
        if (fault != Fault::None && index >= faultAt) {
            if (fault == Fault::Error)
                return B_IO_ERROR;
            size = size / 2;
        }
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        pieces.emplace_back(bytes, bytes + size);
        return ssize_t(size);
    }

    Bytes AllBytes() const
    {
        Bytes all;
        for (const Bytes& piece : pieces)
            all.insert(all.end(), piece.begin(), piece.end());
        return all;
    }

    std::vector<Bytes> pieces;
    int writes = 0;
    Fault fault = Fault::None;
    int faultAt = 0;
};

#pragma once

#include <string>

// `stipple decode FILE [-o PATTERN.png] [--list]`: reads a Canon BJ command stream back.
class DecodeCommand
{
public:
    std::string input;
    std::string outputPattern; // empty: no images
    bool list = false;

    int Run() const;
};

#pragma once

#include <vector>

#include "CommandStreamDecoder.h"

// Keeps every command and page a decoder hands on, for comparing or checking small streams
// whole. A front-end that reads streams from anywhere takes the pages one at a time instead.
struct CollectedStream : StreamReceiver {
    std::vector<StreamCommand> commands;
    std::vector<DecodedPage> pages;

    void ReceiveCommand(const StreamCommand& command) override { commands.push_back(command); }
    void ReceivePage(const DecodedPage& page, int32) override { pages.push_back(page); }
};

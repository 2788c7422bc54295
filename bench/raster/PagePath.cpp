// Prints the same text page as many times as asked through the BJC printer to a transport
// that drops the bytes, and tells the time per page: the peer of gs in compare_gs.sh.
//     stipple_page_path PAGES LINES_FILE

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <Message.h>

#include "TextPage.h"
#include "models/BJC.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PAGES LINES_FILE\n", argv[0]);
        return 2;
    }
    setenv("STIPPLE_DISPLAY", "headless", 0);
    const int pages = std::atoi(argv[1]);
    std::vector<std::string> lines;
    std::ifstream input(argv[2]);
    for (std::string line; std::getline(input, line);)
        lines.push_back(line);
    if (pages <= 0 || lines.empty()) {
        std::fprintf(stderr, "%s: no pages or no lines\n", argv[0]);
        return 2;
    }

    const TextPage page(lines);
    SpooledPages spool(page, pages);
    BMessage settings;
    NullTransport transport;
    BJC printer;
    printer.transport_stream = &transport;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= pages; ++i) {
        if (printer.PrintPage(&spool.file, &settings, i, pages) != B_OK) {
            std::fprintf(stderr, "%s: page %d failed\n", argv[0], i);
            return 1;
        }
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    printer.transport_stream = nullptr;
    std::printf("%.3f\n", elapsed.count() / pages);
    return 0;
}

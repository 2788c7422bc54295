/*
 * Parses the command line with CLI11 and runs the chosen subcommand. The options write straight
 * into the DecodeCommand object, which therefore has to outlive the parsing; its Run gives the
 * exit code.
 */
#include <CLI/CLI.hpp>

#include "DecodeCommand.h"

int main(int argc, char** argv)
{
    CLI::App app{"stipple: prints to Canon BJC printers through the BJC print driver add-on"};
    app.require_subcommand(1);

    DecodeCommand decode;
    CLI::App* decodeApp = app.add_subcommand(
        "decode", "Reads a Canon BJ command stream back: lists its commands, rebuilds its pages");
    decodeApp->add_option("file", decode.input, "The stream, or - for standard input")->required();
    decodeApp->add_option("-o,--output", decode.outputPattern,
                          "Writes every page as a 1-bit PNG; %d in the name is the page number");
    decodeApp->add_flag("--list", decode.list,
                        "Lists every command with its offset, length and parameters");

    // For a help request or a parse error this macro itself returns from main.
    CLI11_PARSE(app, argc, argv);
    if (decodeApp->parsed())
        return decode.Run();
    return 1;
}

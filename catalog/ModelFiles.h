#pragma once

#include <string>
#include <vector>

#include <SupportDefs.h>

class BPath;

// The model description files: one file per printer model in the model directory, named as
// the model, whose first line names the printer class ("class bjc").

// The dots per inch, both ways, at which the printers of the bjc class print.
inline constexpr uint32 kBJCResolution = 360;

// The model directory of the running system: the directory "bubblejet" (as the build names
// it) in the system etc directory.
status_t find_model_directory(BPath* path);

// The names of the entries of a model directory (files, folders and links alike, by their
// own names), in the order the directory lists them. B_OK when the directory could be
// opened; a failure to read an entry ends the list.
status_t list_model_directory(const char* directory, std::vector<std::string>* names);

// What parts the words of a model file's line: runs of spaces, tabs, line feeds and carriage
// returns.
inline constexpr const char* kModelLineSeparators = " \t\n\r";

// The printer class a model file's first line names: its first word is "class" and its
// second the class's name; further words are not read. Empty when the line names no class.
std::string printer_class_of_line(const char* line);

#pragma once

#include <string>

// `stipple printers`: every printer with its model, transport and address.
class ListPrintersCommand
{
public:
    int Run() const;
};

// `stipple remove-printer NAME`.
class RemovePrinterCommand
{
public:
    std::string name;

    int Run() const;
};

// `stipple page-setup PRINTER` and `stipple job-setup PRINTER [--answer ok|cancel]`: runs the
// driver's setup on the printer's stored settings and stores what comes back.
class SetupCommand
{
public:
    enum class Kind { Page, Job };
    enum class Answer { None, Ok, Cancel };

    explicit SetupCommand(Kind kind) : kind(kind) {}

    Kind kind;
    std::string printer;
    Answer answer = Answer::None;

    int Run() const;
};

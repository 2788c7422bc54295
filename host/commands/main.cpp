/*
 * Describes the command line to CLI11 and runs the one command it selects. The option functions
 * bind each option straight to a field of a command object held in Commands, so parsing fills
 * those objects in place. A chosen subcommand's callback only stores a function in Commands::run;
 * main calls it once parsing has succeeded. A wrong or missing command exits with 2, running out
 * of memory with 1, and otherwise the command's own result is the exit code.
 */
#include <cstdio>
#include <functional>
#include <new>

#include <CLI/CLI.hpp>

#include "AddPrinterCommand.h"
#include "DecodeCommand.h"
#include "JobCommands.h"
#include "PreviewCommand.h"
#include "PrinterCommands.h"
#include "catalog/MediaSize.h"
#include "catalog/PrintChoices.h"
#include "host/files/InterruptCleanup.h"
#include "host/printers/PrinterConnection.h"
#include "host/spool/JobSettings.h"

namespace
{

// The commands, each bound to the object that runs it, and the one the command line chose.
struct Commands {
    // Empty until a subcommand's callback sets it; main takes an empty one to mean that no command
    // was given.
    std::function<int()> run;
    AddPrinterCommand addPrinter;
    ListPrintersCommand printers;
    RemovePrinterCommand removePrinter;
    // The two setups share a class and differ only in the kind fixed here, from which
    // add_printer_commands picks their names and help texts.
    SetupCommand pageSetup{SetupCommand::Kind::Page};
    SetupCommand jobSetup{SetupCommand::Kind::Job};
    PrintCommand print;
    // A separate object from print, so the options of the two subcommands are bound to different
    // fields.
    PrintCommand testPage;
    SpoolCommand spool;
    PreviewCommand preview;
    DecodeCommand decode;
};

// The options and callbacks keep references into c after this function returns, so c must outlive
// both the parsing and the run.
void add_printer_commands(CLI::App& app, Commands& c)
{
    CLI::App* add = app.add_subcommand(
        "add-printer", "Makes a printer: its spool directory, its transport, and its model, "
                       "chosen in the driver's printer setup window");
    add->add_option("name", c.addPrinter.name, "The printer's name")->required();
    add->add_option("--model", c.addPrinter.model,
                    "Chooses this model in the printer setup window (without it, the window "
                    "is yours to answer; on the headless display the models are listed)");
    // The accepted names are read from PrinterConnection::kTransports, so a transport added there
    // is accepted here without a change. The default shown in the help is the value the field
    // holds at this moment.
    add->add_option("--transport", c.addPrinter.transport, "How the bytes reach the printer")
        ->check(CLI::IsMember(std::vector<std::string>(std::begin(PrinterConnection::kTransports),
                                                       std::end(PrinterConnection::kTransports))))
        ->capture_default_str();
    add->add_option("--address", c.addPrinter.address,
                    "Where they go: a file (default output.bj in the printer's spool "
                    "directory), a device (default /dev/usb/lp0) or HOST[:PORT]");
    add->add_option("--screenshot", c.addPrinter.screenshot,
                    "Writes a PNG picture of the printer setup window with the model chosen");
    // The outer function runs during parsing and the inner one after it, which keeps the command's
    // work out of the handler for parse errors. The inner reference stays valid because c names
    // the object in main, not a local.
    add->callback([&c] { c.run = [&c] { return c.addPrinter.Run(); }; });

    app.add_subcommand("printers", "Lists the printers with their model, transport and address")
        ->callback([&c] { c.run = [&c] { return c.printers.Run(); }; });

    CLI::App* remove = app.add_subcommand("remove-printer", "Removes a printer");
    remove->add_option("name", c.removePrinter.name, "The printer's name")->required();
    remove->callback([&c] { c.run = [&c] { return c.removePrinter.Run(); }; });

    // No word leads to Answer::None, so after parsing that value means the option was not given.
    // The transformer keeps its own copy of the map, which may therefore be local.
    const std::map<std::string, SetupCommand::Answer> answers = {
        {"ok", SetupCommand::Answer::Ok}, {"cancel", SetupCommand::Answer::Cancel}};
    // The loop goes over pointers so that the options bind to the fields in c and not to copies of
    // the two commands.
    for (SetupCommand* setup : {&c.pageSetup, &c.jobSetup}) {
        bool page = setup->kind == SetupCommand::Kind::Page;
        CLI::App* command = app.add_subcommand(
            page ? "page-setup" : "job-setup",
            page ? "Runs the driver's page setup and stores the page settings it gives"
                 : "Runs the driver's job setup and stores the job settings it gives");
        command->add_option("printer", setup->printer, "The printer's name")->required();
        command
            ->add_option("--answer", setup->answer,
                         "Answers the setup window with OK or Cancel (on the headless "
                         "display it is answered with OK unless told otherwise)")
            ->transform(CLI::CheckedTransformer(answers, CLI::ignore_case));
        // The pointer setup is captured by value because it is a loop variable: held by reference,
        // it would be gone by the time main calls run.
        command->callback([&c, setup] { c.run = [setup] { return setup->Run(); }; });
    }
}

// The sheet pictures and text are laid out on, and whether a PDF is fitted to it.
void add_sheet_options(CLI::App* command, SheetChoice& sheet)
{
    // The name is checked while the command line is parsed, so an unknown sheet ends with exit
    // code 2 before any document is read.
    command
        ->add_option("--media", sheet.media,
                     "The sheet, by the name the PPDs give it (" + SheetChoice::MediaNames() +
                         "); a PDF is fitted to it. Default: the printer's page setup, US "
                         "Letter unless stored otherwise; a PDF keeps its own page size")
        ->check([](const std::string& name) {
            // A CLI11 check answers with an empty string to accept the value and with the error
            // text to refuse it.
            return find_media_size(name.c_str()) != nullptr
                       ? std::string()
                       : "there is no media size \"" + name +
                             "\"; the sizes are: " + SheetChoice::MediaNames();
        });
    // Case is ignored, so Landscape and LANDSCAPE both give Orientation::Landscape; a word outside
    // the map is a parse error.
    const std::map<std::string, PageLayout::Orientation> orientations = {
        {"portrait", PageLayout::Orientation::Portrait},
        {"landscape", PageLayout::Orientation::Landscape}};
    // default_str sets only the text shown in the help. Without the option the field keeps the
    // value it already has, so the two have to be kept in step by hand.
    command
        ->add_option("--orientation", sheet.orientation,
                     "portrait, or landscape: pictures and text (and a PDF fitted with --media) "
                     "across the sheet, turned a quarter onto it")
        ->transform(CLI::CheckedTransformer(orientations, CLI::ignore_case))
        ->default_str("portrait");
}

// The resolution, medium and quality mode; the catalog's names, checked as the job starts.
void add_quality_options(CLI::App* command, QualityChoice& printing)
{
    // These three are stored as typed, because what is valid can depend on the printer's model. A
    // bad name is thus no parse error: preview, for one, finds it when it applies the choices, and
    // exits with 1 instead of 2.
    command->add_option("--resolution", printing.resolution,
                        "180, 360 or 720x360 dpi, where the printer's model has it. Default: "
                        "the quality's, else 360");
    command->add_option("--media-type", printing.mediaType,
                        "The medium, where the printer's model takes it: " + media_type_names() +
                            ". Sets the printer's media mode and the ink limit and tone "
                            "curve of the medium");
    command->add_option("--quality", printing.quality,
                        "draft (180 dpi, the printer's draft mode), normal (360 dpi) or high "
                        "(720x360 dpi where the model has it, the printer's high mode)");
}

void add_color_mode_option(CLI::App* command, ColorMode& mode)
{
    // The words come from color_mode_name, as does the default below, so the option follows if a
    // name changes there.
    const std::map<std::string, ColorMode> modes = {
        {color_mode_name(ColorMode::kMonochrome), ColorMode::kMonochrome},
        {color_mode_name(ColorMode::kColor), ColorMode::kColor}};
    command
        ->add_option("--color-mode", mode,
                     "monochrome: black dots only; color: the colours with the model's inks")
        ->transform(CLI::CheckedTransformer(modes, CLI::ignore_case))
        ->default_str(color_mode_name(ColorMode::kMonochrome));
}

void add_cartridge_option(CLI::App* command, std::string& cartridge)
{
    // Taken as free text and checked by the command; an empty string means that no cartridge was
    // named.
    command->add_option("--cartridge", cartridge,
                        "The cartridge in the printer, where its model takes a choice: color "
                        "(the model's colour inks) or black (black ink only, no colour)");
}

// The print choices of print, testpage, spool and preview, checked alike by each.
void add_print_choice_options(CLI::App* command, QualityChoice& printing, ColorMode& mode,
                              std::string& cartridge)
{
    // Each caller passes the fields of its own command, so a choice added here reaches all four
    // commands but needs a place in each of their classes.
    add_quality_options(command, printing);
    add_color_mode_option(command, mode);
    add_cartridge_option(command, cartridge);
}

void add_print_commands(CLI::App& app, Commands& c)
{
    CLI::App* print = app.add_subcommand(
        "print", "Prints documents: PDF, PNG, JPEG, UTF-8 text, or a spool file as it is");
    // Positional arguments are filled in the order they are added: in "print office a.pdf b.pdf"
    // the printer is office and the files are a.pdf and b.pdf. Adding files first would break
    // this.
    print->add_option("printer", c.print.printer, "The printer's name")->required();
    print->add_option("files", c.print.inputs, "The documents; - reads standard input")->required();
    // Both ends of the range are allowed; 0 or a number above kMaxCopies is refused while parsing,
    // with exit code 2.
    print->add_option("-n,--copies", c.print.copies, "How many copies of each document")
        ->check(CLI::Range(1, JobSettings::kMaxCopies))
        ->capture_default_str();
    print->add_option("-t,--title", c.print.title, "The job's title");
    add_sheet_options(print, c.print.sheet);
    add_print_choice_options(print, c.print.printing, c.print.colorMode, c.print.cartridge);
    print->callback([&c] { c.run = [&c] { return c.print.Run(); }; });

    // Offers no files, copies, title or sheet options, so those fields of c.testPage keep their
    // defaults, one copy among them.
    CLI::App* testPage = app.add_subcommand(
        "testpage", "Prints the built-in test page: text, lines, shapes, a gray ramp and a "
                    "photo-like picture, and colour patches when printed in colour");
    testPage->add_option("printer", c.testPage.printer, "The printer's name")->required();
    add_print_choice_options(testPage, c.testPage.printing, c.testPage.colorMode,
                             c.testPage.cartridge);
    // The flag is what tells this PrintCommand from an ordinary print; it is set before run is
    // stored and never touches c.print.
    testPage->callback([&c] {
        c.testPage.testPage = true;
        c.run = [&c] { return c.testPage.Run(); };
    });

    CLI::App* spool = app.add_subcommand(
        "spool", "Writes the spool file print would hand to the driver, without printing");
    spool->add_option("files", c.spool.inputs, "The documents; - reads standard input")->required();
    // Required, unlike preview's output, since the file is the one result this command has.
    spool->add_option("-o,--output", c.spool.output, "The spool file to write")->required();
    spool->add_option("-n,--copies", c.spool.copies, "How many copies the job asks for")
        ->check(CLI::Range(1, JobSettings::kMaxCopies))
        ->capture_default_str();
    spool->add_option("-t,--title", c.spool.title, "The job's title");
    add_sheet_options(spool, c.spool.sheet);
    add_print_choice_options(spool, c.spool.printing, c.spool.colorMode, c.spool.cartridge);
    spool->callback([&c] { c.run = [&c] { return c.spool.Run(); }; });

    CLI::App* preview = app.add_subcommand(
        "preview", "Renders every page as the driver would, to PNG or in a window");
    preview->add_option("files", c.preview.inputs, "The documents; - reads standard input")
        ->required();
    // The pointers to this option and to --window are kept so that the callback can ask whether
    // each was given; the subcommand owns both options, so copying the pointers into the callback
    // is enough.
    CLI::Option* output =
        preview->add_option("-o,--output", c.preview.outputPattern,
                            "Writes every page as a PNG; %d in the name is the page number");
    // Without --stage the field's own default, Stage::Dots, applies; the "dots" below is there for
    // the help.
    const std::map<std::string, PreviewCommand::Stage> stages = {
        {"raster", PreviewCommand::Stage::Raster}, {"dots", PreviewCommand::Stage::Dots}};
    preview
        ->add_option("--stage", c.preview.stage,
                     "raster: the page bitmap before halftoning; dots: what the printer gets")
        ->transform(CLI::CheckedTransformer(stages, CLI::ignore_case))
        ->default_str("dots");
    add_sheet_options(preview, c.preview.sheet);
    add_print_choice_options(preview, c.preview.printing, c.preview.colorMode, c.preview.cartridge);
    CLI::Option* window =
        preview->add_flag("--window", c.preview.window, "Shows each page in a preview window");
    // Neither option is required alone, but one of them must be there, which a plain required()
    // cannot express. "preview a.png" counts 0 and 0 and is refused; "preview a.png --window"
    // counts 0 and 1 and runs. The exception is a ParseError, so main reports it like any other
    // wrong command line, with exit code 2.
    preview->callback([&c, output, window] {
        if (output->count() == 0 && window->count() == 0)
            throw CLI::RequiredError("--output or --window");
        c.run = [&c] { return c.preview.Run(); };
    });

    CLI::App* decode = app.add_subcommand(
        "decode", "Reads a Canon BJ command stream back: lists its commands, rebuilds its pages");
    decode->add_option("file", c.decode.input, "The stream; - reads standard input")->required();
    decode->add_option(
        "-o,--output", c.decode.outputPattern,
        "Writes every page as a PNG, 1-bit, or in colour when it has colour planes; %d "
        "in the name is the page number");
    // A flag takes no value, so a word that follows it is still read as the stream's name.
    decode->add_flag("--list", c.decode.list,
                     "Lists every command with its offset, length and parameters");
    decode->callback([&c] { c.run = [&c] { return c.decode.Run(); }; });
}

} // namespace

int main(int argc, char** argv)
{
    InterruptCleanup::Install();
    CLI::App app{"stipple: prints to Canon BJC printers through the BJC print driver add-on",
                 "stipple"};
    // None is allowed so that main can give its own message for a bare "stipple"; at most one is
    // taken, so no second callback replaces run.
    app.require_subcommand(0, 1);
    // STIPPLE_VERSION is joined to the text at compile time and so has to be defined as a string
    // literal.
    app.set_version_flag("--version", "stipple " STIPPLE_VERSION);
    // Every error is one line.
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string("stipple: ") + error.what() + " (see --help)\n";
    });
    // Has to exist before the options are added, since they bind to its fields, and to live on
    // until run returns.
    Commands commands;
    add_printer_commands(app, commands);
    add_print_commands(app, commands);
    try {
        // Fills the fields and calls the chosen subcommand's callback. CLI11 also throws for
        // --help and --version; exit prints the text and gives 0 for these, and its various other
        // codes are all turned into 2.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help asked for is no error; a wrong command line exits with 2.
        return app.exit(error) == 0 ? 0 : 2;
    }
    // Calling an empty std::function would throw std::bad_function_call, which the handler below
    // does not catch.
    if (!commands.run) {
        fputs("stipple: a command is needed (see --help)\n", stderr);
        return 2;
    }
    try {
        return commands.run();
    } catch (const std::bad_alloc&) {
        // A fixed text written with fputs needs no string to be built, which could fail again when
        // memory has run out.
        fputs("stipple: out of memory\n", stderr);
        return 1;
    }
}

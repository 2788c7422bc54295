/*
 * Builds the printer application and returns its Run result as the exit status.
 */
#include "PrinterApplication.h"

int main(int argc, char* argv[])
{
    PrinterApplication application;
    return application.Run(argc, argv);
}

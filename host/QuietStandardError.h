#pragma once

// Sends standard error to /dev/null while it lives: poppler reports every flaw of a PDF
// there, and the host's own message says what matters in one line.
class QuietStandardError
{
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int fSaved = -1;
};

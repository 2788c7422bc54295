#pragma once

// Every error is one line on standard error, "stipple: " and the text.
[[gnu::format(printf, 1, 2)]] void report_error(const char* format, ...);
// What the user should know that is no error (a job that waits for its printer), in the
// same form.
[[gnu::format(printf, 1, 2)]] void report_note(const char* format, ...);

// Progress goes to standard error, and only when it is a terminal.
[[gnu::format(printf, 1, 2)]] void report_progress(const char* format, ...);
bool progress_is_shown();

#pragma once

// Where the lines a print job shows its user go when no one is there to see a window: the
// text of an alert that answers itself ("TITLE: text") and the cause a transport gives of
// a failure ("NAME transport: ADDRESS: what happened"). A host that reports them with its
// job registers a sink for the job's length; with none registered they go to standard
// error, a line each.
class AlertSink
{
public:
    virtual ~AlertSink() = default;
    // One line, without its newline; called on whichever thread reports it, one at a time.
    virtual void Take(const char* line) = 0;
};

// The sink that takes the lines from now on, or nullptr for standard error. Returns the one
// it replaces; once this returns, that one is given no more lines.
AlertSink* set_alert_sink(AlertSink* sink);
// Hands one line to the sink registered, or to standard error.
void report_alert(const char* line);

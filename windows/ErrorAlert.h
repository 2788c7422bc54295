#pragma once

// Shows the driver's error alert: title "Uh oh!", the text, one "OK" button of the usual
// width, information type. Returns once the user has pressed the button.
void show_error_alert(const char* text);

/*
 * Runs a blocking alert that deletes itself once Go is done.
 */
#include "ErrorAlert.h"

#include <Alert.h>

void show_error_alert(const char* text)
{
    BAlert* alert =
        new BAlert("Uh oh!", text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
    alert->Go();
}

#pragma once

// Names that come from attributes or from the print server end up inside paths the driver
// builds. Only a name that stays one component is used: not empty, not "." or "..", and
// without a '/'. Anything else is treated as if no name had been given.
bool is_single_path_component(const char* name);

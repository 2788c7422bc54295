#pragma once

// PAPPL 1.3.1 lists DNS-SD printers through avahi-daemon without checking that it reached
// the daemon, and avahi aborts the process when asked to browse without a connection: with
// no daemon running, the web interface's "Add Printer" page aborts the server and the devices
// subcommand itself. The application defines the one avahi call concerned, so PAPPL's calls
// reach this definition first: without a connection it fails as the call does for any other
// error, and PAPPL lists the other devices; with one it is avahi's own.

#pragma once
// Access to the program's codec manager. It is connected once at start-up, before any window exists,
// and only read afterwards, so every query below is safe from any thread.

namespace cantrevo {

class CodecManager;

// Connects manager (nullptr: none) and registers the PCM driver with it when it is of version 2.00
// or later. Runs at program start with the program's manager; a later call replaces the connection.
void acmLoad(CodecManager* manager);
// Drops the connection; nothing is present afterwards.
void acmUnload();

// A manager was connected.
bool ACMPresent();
// The connected manager, nullptr when none.
CodecManager* acmManager();
// A manager is present and its version is 2.00 or later; asked anew at every call.
bool acmUsable();

} // namespace cantrevo

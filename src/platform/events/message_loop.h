#pragma once
// Waits that keep the calling thread's Qt event loop running, so that commands, timers and posted
// device notices are handled while the caller waits. Main thread only (or any thread with its own
// event loop); the handlers that run inside the wait may change anything the caller holds.

namespace cantrevo {

// Handles events for about ms milliseconds, sleeping in the event loop between them (no spinning).
// Returns early when the application is quitting or closing down; returns at once for ms <= 0.
// Without an application object it only sleeps.
void waitProcessingEvents(int ms);

// Handles the events that are already waiting, once, without waiting for more. Nothing without an
// application object or while it is closing down.
void processPendingEvents();

// True once the application has been told to quit or is being destroyed.
bool applicationClosingDown();

} // namespace cantrevo

// The host's side of the asynchronous service. Its threads are started when they are first needed.
#pragma once

namespace Host {

// Waits for all queued and running works, ends the pending metronome waits with Async::kCancelled
// and joins every thread. They run the plug-in's code, so call this before unloading it, once
// nothing submits new work from outside, and never on a thread of the service. The next use starts
// the service again.
void StopAsyncService();

// Whether GetAsyncService finds the service, as it does at first. Switch only while no job runs.
void SetAsyncServiceAvailable(bool available);

}  // namespace Host

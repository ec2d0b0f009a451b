// The two semaphores the dialog toolkit shares with the rest of the program:
// the first guards the end-with-code close request, the second the registry
// of the live dialogs' hook lists. The program's start-up code makes them and
// hands them down here, so the toolkit depends on nobody above it. Until
// then, and after the start-up code takes them back, both are null and the
// toolkit works without them (nobody else can hold them then).
#pragma once

class Semaphore;

// Called by the start-up code; null, null takes them back.
void SetDialogSemaphores(Semaphore* closeRequest, Semaphore* registry);

Semaphore* DialogCloseRequestGuard();
Semaphore* DialogRegistryGuard();

#pragma once

// Initialises libcurl's global state once per process, from whichever thread gets here first.
// Every use of libcurl calls this before its first curl call; libcurl is never cleaned up, since
// worker threads may still be using it while the program ends.
void EnsureCurlGlobalInit();

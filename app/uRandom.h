#pragma once

// The program's pseudo-random generator, whose fractions serve as cache-busters in the
// group space's request addresses. One generator for the user-interface thread only.

// Seeds the generator from the clock.
void Randomize();

// The next pseudo-random fraction in [0, 1).
double Random();

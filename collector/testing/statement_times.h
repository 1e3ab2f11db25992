// The longest single statement the process's connections ran, as SQLite
// itself timed it: for tests that must show a statement did not sit out a
// busy time-out, which a loaded machine cannot fake (a statement that does not
// wait takes milliseconds there, one that waits takes the whole time-out).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace collector::testing {

struct SlowestStatement {
  // From its first step to its end, pauses of its caller between rows
  // included.
  std::chrono::nanoseconds took{0};
  std::string sql;  // as prepared; empty while none has run
  // How many statements ended since the last forget_statement_times: none
  // means nothing was timed (the connections were opened before timing
  // began), so a small `took` proves nothing.
  std::size_t statements = 0;
};

// Times every statement of each connection opened from now on in this
// process; connections open already are not timed. Calling it again changes
// nothing.
void time_new_connections();

// Forgets the statements timed so far.
void forget_statement_times();

// The slowest statement since the last forget_statement_times.
SlowestStatement slowest_statement();

}  // namespace collector::testing

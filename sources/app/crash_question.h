#pragma once
// The question a crashed copy of the program asks through a fresh copy.
//
// The crash handler cannot show a window itself (no allocation, no display
// connection in a signal handler), so it starts the program again with
// kesto::logs::kCrashQuestionArgument and waits; this copy shows the box and
// answers through its exit status.

namespace tarbell {

// Shows "Fatal Error" with Yes and No. Returns 1 for Yes, 0 for No, for a
// closed box and when no box can be shown (no display).
int AskCrashQuestion();

} // namespace tarbell

#pragma once

#include <string_view>

namespace kavelmark::testing
{

// Every ordinary heap block of the platform tests goes back through a replaced operator
// delete, which looks into it first: a test can ask whether any block was freed while it
// still held a given text, that is whether a secret was left behind in unwiped memory.
// Watching starts anew with every call; an empty text stops it. At most 256 bytes.
void WatchFreedBlocksFor(std::string_view text);
// Whether a block holding the watched text was freed since the watch began.
bool FreedBlockHeldText();

} // namespace kavelmark::testing

#pragma once
// The layer's yield (SafeYield) as the program runs it: one pass of the Qt
// event loop, so that a wait or delay with its Yield flag keeps the windows
// alive.
//
// A pass returns QuitMessage when it met a request to quit the program (the
// request is posted again, for the loop that runs the program), another
// non-zero value when it handled anything, and 0 when nothing was waiting.

// Makes one pass of the event loop of this thread the layer's yield.
void InstallEventLoopYield();

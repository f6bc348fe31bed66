#pragma once
// How the process keeps the memory it frees.

namespace his {

// Memory freed at the top of the heap stays with the process up to 64 MB
// instead of going back to the system once a little over 128 KB lies free
// (the C library's default). A desk that lists a long stay's charges holds
// tens of thousands of rows of cells, frees them when it reads the list
// again after each action and builds them anew: with the default the heap
// is given back and faulted in again page by page every time, which costs
// more than reading the rows. Called once at the start of the program.
void KeepFreedHeap();

}  // namespace his

#pragma once

// Memory the program has freed stays with the C library's allocator, which
// gives back to the system only what lies at the top of its heaps; after a
// large page goes, most of it lies elsewhere.
namespace FreedMemory {

// Gives every whole free page of the allocator's heaps back to the system.
void returnToSystem();

}

#pragma once

#include <cstddef>

// Memory for the pixels of a large picture, which are written once from end to end: freed with
// std::free. Null when there is none.
void* allocatePictureMemory(std::size_t bytes);

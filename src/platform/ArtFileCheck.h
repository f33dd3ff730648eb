#pragma once

class FileHandle;

// Whether a file is a whole art file: its header and entry table agree with its size, and every
// entry's data matches its checksum. Reads the whole file; meant for a backup about to be put
// back, where copying a damaged one would break the system's login window.
bool isWholeArtFile(const FileHandle& file);

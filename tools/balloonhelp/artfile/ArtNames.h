#pragma once

#include <string>
#include <string_view>

// The rules for entry names, shared by the reader (which rejects) and the packer (which refuses).
class ArtNames {
public:
    // Why name may not be an entry name, or an empty view when it may be.
    static std::string_view problem(std::string_view name);
    // The entry-table order: bytewise, as unsigned bytes, a prefix before its extensions.
    static int compare(std::string_view a, std::string_view b);
    // text with control bytes and backslashes escaped, so messages stay one line.
    static std::string printable(std::string_view text);
};

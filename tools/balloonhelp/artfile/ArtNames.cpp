/*
 * Checks whether a name may be an entry name, orders names bytewise, and escapes text for one-line
 * messages; problem reports only the first rule a name breaks.
 */
#include "ArtNames.h"

#include "ArtFormat.h"

#include <algorithm>
#include <cstring>

std::string_view ArtNames::problem(std::string_view name)
{
    if (name.empty())
        return "empty name";
    if (name.size() > ArtFormat::kMaxNameLength)
        return "name longer than 255 bytes";
    if (name == "." || name == "..")
        return "name is \".\" or \"..\"";
    for (const char c : name) {
        // Unsigned, so UTF-8 bytes of 0x80 and above are not read as negative and rejected as
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '/')
            return "name contains '/'";
        if (byte == '\\')
            return "name contains '\\'";
        if (byte == 0)
            return "name contains a NUL byte";
        // A newline or escape sequence in a file name can forge lines in listings and logs.
        if (byte < 0x20 || byte == 0x7F)
            return "name contains a control character";
    }
    return {};
}

int ArtNames::compare(std::string_view a, std::string_view b)
{
    // memcmp compares as unsigned bytes; for "ab" against "abc" the common part is equal, so the
    // shorter sorts first and -1 is returned.
    const int common = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (common != 0)
        return common < 0 ? -1 : 1;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string ArtNames::printable(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Doubling a backslash keeps a literal "\x" in a name distinct from an escape.
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            // The high nibble comes first, so byte 0x1B becomes "\x1b".
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

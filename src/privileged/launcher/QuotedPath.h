#pragma once

// Plain C++ only: the root-side launcher includes this too.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The form in which a path travels on the launcher's command line, and so in the password
// prompt, which shows that command line as it is: in double quotes, with every byte that could
// break a line, close the quote, reorder the text around it or fail to read as UTF-8 written out
// as an escape. The administrator reads exactly the bytes that will be used, and no path can
// make the prompt show another command. Each path has exactly one quoted form; the launcher
// accepts only that one.
namespace QuotedPath {

namespace Detail {

// Length of the well-formed UTF-8 sequence at text[at], and its code point; 0 when malformed
// (overlong forms, surrogates, values past U+10FFFF and cut-off sequences included).
inline size_t sequenceAt(std::string_view text, size_t at, char32_t* point)
{
    const auto byte = [&](size_t i) { return std::uint8_t(text[i]); };
    const std::uint8_t lead = byte(at);
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        *point = lead;
        return 1;
    }
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2, value = lead & 0x1f, least = 0x80;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3, value = lead & 0x0f, least = 0x800;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4, value = lead & 0x07, least = 0x10000;
    else
        return 0;
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return 0;
        value = (value << 6) | (byte(at + i) & 0x3f);
    }
    if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;
    *point = value;
    return length;
}

// Characters that are invisible or change how the text around them is laid out: C1 controls,
// the bidirectional marks, embeddings, overrides and isolates, zero-width and other format
// characters, line and paragraph separators, interlinear annotations, and the byte order mark.
inline bool isHidden(char32_t point)
{
    return (point >= 0x80 && point <= 0x9f) || point == 0xad || point == 0x061c || point == 0x180e
        || (point >= 0x200b && point <= 0x200f) || (point >= 0x2028 && point <= 0x202e)
        || (point >= 0x2060 && point <= 0x206f) || point == 0xfeff || (point >= 0xfff9 && point <= 0xfffb)
        || (point >= 0xe0000 && point <= 0xe007f);
}

inline void appendByte(std::string* out, std::uint8_t byte)
{
    static const char digits[] = "0123456789abcdef";
    *out += "\\x";
    *out += digits[byte >> 4];
    *out += digits[byte & 0xf];
}

inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace Detail

// The bytes of text with the escapes but without the quotes. With quotesToo false, "\" and '"'
// stay as they are: how a name is shown where no quotes surround it, but a mark or control
// character must still not hide or disguise it.
inline std::string escaped(std::string_view text, bool quotesToo = true)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const std::uint8_t byte = std::uint8_t(text[at]);
        char32_t point = 0;
        const size_t length = Detail::sequenceAt(text, at, &point);
        if (quotesToo && (byte == '\\' || byte == '"')) {
            out += '\\';
            out += char(byte);
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (length == 0 || byte < 0x20 || byte == 0x7f || Detail::isHidden(point)) {
            // A malformed byte alone; a hidden character with all of its bytes.
            for (size_t i = 0; i < (length == 0 ? 1 : length); ++i)
                Detail::appendByte(&out, std::uint8_t(text[at + i]));
            at += length == 0 ? 1 : length;
            continue;
        } else {
            out.append(text.substr(at, length));
        }
        at += length == 0 ? 1 : length;
    }
    return out;
}

inline std::string quoted(std::string_view path)
{
    return '"' + escaped(path) + '"';
}

// The path a quoted form stands for; empty unless the argument is exactly quoted(path).
inline std::optional<std::string> unquoted(std::string_view argument)
{
    if (argument.size() < 2 || argument.front() != '"' || argument.back() != '"')
        return std::nullopt;
    const std::string_view inner = argument.substr(1, argument.size() - 2);
    std::string path;
    for (size_t at = 0; at < inner.size(); ++at) {
        if (inner[at] != '\\') {
            path += inner[at];
            continue;
        }
        if (++at == inner.size())
            return std::nullopt;
        switch (inner[at]) {
        case '\\':
        case '"':
            path += inner[at];
            break;
        case 'n':
            path += '\n';
            break;
        case 't':
            path += '\t';
            break;
        case 'r':
            path += '\r';
            break;
        case 'x': {
            const int high = at + 1 < inner.size() ? Detail::hexValue(inner[at + 1]) : -1;
            const int low = at + 2 < inner.size() ? Detail::hexValue(inner[at + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            path += char(high * 16 + low);
            at += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    // One form per path: an escape where none is needed, a bare quote or a raw control byte
    // would let two different command lines mean the same file, or one show what it is not.
    if (QuotedPath::quoted(path) != argument)
        return std::nullopt;
    return path;
}

} // namespace QuotedPath

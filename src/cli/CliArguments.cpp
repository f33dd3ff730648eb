/*
 * Splits argv into a command, its operands and its options, keeping paths as the bytes given.
 * wanted only scans for a reason to use the command line. It skips the values of options that take
 * one, so a value is never taken for a command. parse fills a CliArguments and copies each shared
 * option, with its value, into shared after argv[0], where the window's parser reads them. A value
 * comes either as --name=value or as the next word.
 */
#include "CliArguments.h"

#include <string_view>

namespace fs = std::filesystem;

namespace {

// The window's options that take a value, handed on to its parser unchanged.
constexpr std::string_view kSharedValues[] = {"--root", "--home", "--system-version", "--screen", "--elevation"};
// The command line's own options that take a value.
constexpr std::string_view kOwnValues[] = {"--out", "--image", "--logo", "--from", "--adopt"};

// A linear search over any range of string_views; both option tables are searched with it.
bool isOneOf(std::string_view word, const auto& names)
{
    for (const std::string_view name : names) {
        if (word == name)
            return true;
    }
    return false;
}

// "--name=value" split at its first '='; the name alone when there is none.
std::pair<std::string_view, std::optional<std::string_view>> splitValue(std::string_view word)
{
    // Only words that start with -- are split, so -x=y and an operand containing '=' stay whole.
    // Example: --screen=1440x900 gives --screen and 1440x900; --out= gives --out with an empty
    // value, which still counts as a value given.
    const size_t equals = word.find('=');
    if (!word.starts_with("--") || equals == std::string_view::npos)
        return {word, std::nullopt};
    return {word.substr(0, equals), word.substr(equals + 1)};
}

} // namespace

const QStringList& CliArguments::commands()
{
    static const QStringList names{QStringLiteral("volumes"), QStringLiteral("status"),    QStringLiteral("set-image"),
                                   QStringLiteral("set-logo"), QStringLiteral("no-logo"),  QStringLiteral("restore"),
                                   QStringLiteral("backup"),   QStringLiteral("preview")};
    return names;
}

// Help and version count only as whole words. A word starting with - that is in neither table,
// such as --json, is passed over without skipping the word after it.
bool CliArguments::wanted(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        const auto [name, value] = splitValue(word);
        if (word == "--help" || word == "-h" || word == "--help-all" || word == "--version" || word == "-v")
            return true;
        if (isOneOf(name, kSharedValues) || isOneOf(name, kOwnValues)) {
            // A value given as the next word is skipped here; at the end of argv the increment
            // simply ends the loop.
            if (!value)
                ++i;
            continue;
        }
        // The first word that is no option names a command, or is a mistake the command line
        // explains better than a window could.
        if (!word.starts_with("-"))
            return true;
    }
    return false;
}

// Options may come before, between or after the command and its operands. The first non-option
// word becomes the command and every later one an operand.
std::optional<CliArguments> CliArguments::parse(int argc, char** argv, QString* error)
{
    CliArguments parsed;
    parsed.shared.emplace_back(argc > 0 ? argv[0] : "sceneva");
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        const auto [name, inlineValue] = splitValue(word);
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        // After a lone --, every word is a command or an operand even when it starts with -. A
        // single - is always one.
        if (optionsEnded || !word.starts_with("-") || word == "-") {
            if (parsed.command.isEmpty())
                parsed.command = QString::fromLocal8Bit(argv[i]);
            else
                parsed.operands.emplace_back(std::string(word));
            continue;
        }
        // The value is taken before the name is matched, so a value-taking option at the very end
        // of argv is reported as wanting a value.
        const bool takesValue = isOneOf(name, kSharedValues) || isOneOf(name, kOwnValues);
        std::optional<std::string> value;
        if (takesValue) {
            if (inlineValue) {
                value = std::string(*inlineValue);
            } else if (i + 1 < argc) {
                // The next word is taken even when it starts with -: --out --json sets out to
                // --json.
                value = argv[++i];
            } else {
                *error = QStringLiteral("%1 wants a value").arg(QString::fromLocal8Bit(word.data(), qsizetype(word.size())));
                return std::nullopt;
            }
        }
        // Shared options are stored as two words, name then value, whichever form was given:
        // --root=/mnt becomes --root and /mnt.
        if (isOneOf(name, kSharedValues)) {
            parsed.shared.emplace_back(name);
            parsed.shared.push_back(*value);
        } else if (name == "--out") {
            parsed.out = fs::path(*value);
        } else if (name == "--image") {
            parsed.image = fs::path(*value);
        } else if (name == "--logo") {
            parsed.logo = fs::path(*value);
        } else if (name == "--adopt") {
            parsed.adopt = fs::path(*value);
        } else if (name == "--from") {
            parsed.from = QString::fromLocal8Bit(value->data(), qsizetype(value->size()));
        } else if (word == "--json") {
            parsed.json = true;
        } else if (word == "--fresh") {
            parsed.fresh = true;
        } else if (word == "--help" || word == "-h" || word == "--help-all") {
            parsed.help = true;
        } else if (word == "--version" || word == "-v") {
            parsed.version = true;
        } else {
            *error = QStringLiteral("unknown option: %1").arg(QString::fromLocal8Bit(word.data(), qsizetype(word.size())));
            return std::nullopt;
        }
    }
    // An empty command passes here and run reports it. An unknown command is let through with help
    // or version, because run answers those before it looks at the command.
    if (!parsed.command.isEmpty() && !commands().contains(parsed.command) && !parsed.help && !parsed.version) {
        *error = QStringLiteral("unknown command: %1").arg(parsed.command);
        return std::nullopt;
    }
    return parsed;
}

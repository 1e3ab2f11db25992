// The command line of the project's programs. A program says once what it
// knows (its arguments, its options and what they take, a line of help for
// each); one parse reads argv against that, and the texts a person reads come
// from the same description: the usage, the help, and a refusal that names
// the argument at fault. Every program knows `-h` and `--help`.
//
// The rules: an argument that starts with "-" (other than "-" alone) is an
// option, anywhere on the line; "--" ends the options, everything after it is
// an argument. An option's value is the next argument ("--weeks 2") or, for
// an option of one value, follows "=" ("--weeks=2"). A value that looks like
// an option ("--data --bogus") is refused, a negative number aside: the "="
// form takes any value as it is. Each option may be given once. Neither an
// argument nor a value may be empty ("", "--out="): the programs' arguments
// and values name folders, files and words, and an empty one, most often an
// unset shell variable, would be taken for the current folder.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace util::command_line {

struct Option {
  std::string_view name = {};   // "--weeks": how the option is asked for in Arguments
  std::string_view value = {};  // what it takes as the usage shows it: "N", "KEY VALUE" (two values); none for a flag
  std::string_view help = {};   // one line for --help
  std::string_view alias = {};  // a second spelling ("-o" beside "--out")
};

// What happens to what a program does not know: refused (the default), or
// set aside in Arguments::ignored() for the program to mention.
enum class Unknown { kRefuse, kIgnore };

struct Program {
  std::string_view name = {};                    // "dwb-demo-home"
  std::vector<std::string_view> forms = {};      // what follows the name in the usage, one line per way to call it
  std::string_view about = {};                   // a paragraph for --help (lines broken by the program)
  std::vector<Option> options = {};
  std::vector<std::string_view> arguments = {};  // the arguments' names in order ("HOME")
  std::size_t required = 0;                      // how many of `arguments` must be given
  Unknown unknown_options = Unknown::kRefuse;
  Unknown extra_arguments = Unknown::kRefuse;  // arguments past `arguments`
};

// Why a program ends before it runs: help was asked for, or the command line
// is wrong.
struct Stop {
  enum class Kind { kHelp, kRefused };
  Kind kind = Kind::kHelp;
  std::string message;  // for kRefused: what is wrong, naming the argument ("unknown option '--bogus'")
};

// A command line as the program knows it.
class Arguments {
 public:
  // Whether `option` (its name, never its alias) was given.
  bool has(std::string_view option) const;
  // The option's value (the first of several), when it was given.
  std::optional<std::string_view> value(std::string_view option) const;
  // All the option's values; none when it was not given.
  std::span<const std::string> values(std::string_view option) const;
  // The option's value as a whole number from `min` to `max`, or `fallback`
  // when it was not given. The error names the option, the range and what was
  // given.
  std::expected<long long, std::string> number(std::string_view option, long long min, long long max,
                                               long long fallback) const;
  const std::vector<std::string>& arguments() const { return arguments_; }
  // What the program does not know, when it ignores it (Unknown::kIgnore).
  const std::vector<std::string>& ignored() const { return ignored_; }

 private:
  friend std::expected<Arguments, Stop> parse(const Program&, std::span<const std::string_view>);
  struct Given {
    std::string option;
    std::vector<std::string> values;
  };
  const Given* find(std::string_view option) const;
  std::vector<Given> given_;
  std::vector<std::string> arguments_;
  std::vector<std::string> ignored_;
};

// Reads `args` (argv without the program's name) against `program`.
std::expected<Arguments, Stop> parse(const Program& program, std::span<const std::string_view> args);
std::expected<Arguments, Stop> parse(const Program& program, int argc, const char* const* argv);

// "usage: NAME FORM", one line per form.
std::string usage(const Program& program);
// The usage, the about paragraph and the options, each with its line of help.
std::string help(const Program& program);
// What a refusal prints: "NAME: message", the usage and where to read more.
std::string refusal(const Program& program, std::string_view message);

// Prints what `stop` says and returns the program's exit status: the help on
// standard output and 0, or the refusal on standard error and 2.
int report(const Program& program, const Stop& stop);
// Refuses a command line the program found wrong after the parse (a number
// out of range, options that do not go together) as parse() refuses: on
// standard error, status 2.
int refuse(const Program& program, std::string_view message);

}  // namespace util::command_line

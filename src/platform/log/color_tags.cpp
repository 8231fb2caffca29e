/*
 * Turns rich-text colour tags into ANSI escapes or removes them. Both public functions run on
 * Tokenize, which cuts the text into plain runs, opening tags and closing tags. Stripping keeps
 * just the plain runs, while the ANSI conversion also tracks nested colours on a stack.
 */
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/log.h"

namespace Quorvel::Platform::Log {
namespace {

struct Rgb {
  int r, g, b;
};

struct NamedColor {
  std::string_view name;
  Rgb rgb;
};

// The colour names rich text understands.
constexpr std::array<NamedColor, 14> kNamedColors{{{"red", {255, 0, 0}},
                                                   {"green", {0, 128, 0}},
                                                   {"blue", {0, 0, 255}},
                                                   {"yellow", {255, 255, 0}},
                                                   {"white", {255, 255, 255}},
                                                   {"black", {0, 0, 0}},
                                                   {"cyan", {0, 255, 255}},
                                                   {"magenta", {255, 0, 255}},
                                                   {"grey", {128, 128, 128}},
                                                   {"gray", {128, 128, 128}},
                                                   {"orange", {255, 165, 0}},
                                                   {"purple", {128, 0, 128}},
                                                   {"brown", {165, 42, 42}},
                                                   {"lime", {0, 255, 0}}}};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The cast matters: tolower is undefined for negative char values, which bytes of UTF-8 text can
  // be.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<Rgb> ParseColor(std::string_view value) {
  if (!value.empty() && value.front() == '#') {
    value.remove_prefix(1);
    // Six or eight digits, so the loop's highest index, 5, is in range. The last two of eight are
    // not read. For #FF8000 the channels are 15*16+15=255, 8*16+0=128 and 0.
    if (value.size() != 6 && value.size() != 8) return std::nullopt;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
      int hi = HexDigit(value[2 * i]), lo = HexDigit(value[2 * i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      channels[i] = hi * 16 + lo;
    }
    return Rgb{channels[0], channels[1], channels[2]};
  }
  // Names match exactly, in lower case.
  for (const auto& named : kNamedColors)
    if (named.name == value) return named.rgb;
  return std::nullopt;
}

struct Token {
  enum Kind { Text, Open, Close } kind;
  std::string_view text;  // the text, or the colour value of an opening tag
};

// Splits text into plain runs and colour tags; anything that is not a well-formed colour tag
// stays text.
std::vector<Token> Tokenize(std::string_view s) {
  // Tokens are views into s, so its characters must outlive them.
  std::vector<Token> tokens;
  std::size_t runStart = 0, i = 0;
  auto flush = [&](std::size_t end) {
    if (end > runStart) tokens.push_back({Token::Text, s.substr(runStart, end - runStart)});
  };
  while (i < s.size()) {
    if (s.compare(i, 7, "<color=") == 0) {
      std::size_t close = s.find('>', i + 7);
      // Without a closing bracket the tag start is left in the current run as text. In
      // "a<color=red>b", i is 1 and close is 11, so the value is the 3 characters from 8, and the
      // next run starts at 12.
      if (close != std::string_view::npos) {
        flush(i);
        tokens.push_back({Token::Open, s.substr(i + 7, close - i - 7)});
        i = runStart = close + 1;
        continue;
      }
    } else if (s.compare(i, 8, "</color>") == 0) {
      flush(i);
      tokens.push_back({Token::Close, {}});
      i = runStart = i + 8;
      continue;
    }
    ++i;
  }
  flush(s.size());
  return tokens;
}

// 24-bit foreground colour: red gives ESC[38;2;255;0;0m.
std::string Ansi(const Rgb& c) {
  return "\x1b[38;2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" +
         std::to_string(c.b) + "m";
}

}  // namespace

std::string StripColorTags(std::string_view text) {
  std::string out;
  for (const Token& t : Tokenize(text))
    if (t.kind == Token::Text) out += t.text;
  return out;
}

std::string ColorTagsToAnsi(std::string_view text) {
  std::string out;
  std::vector<std::optional<Rgb>> stack;
  for (const Token& t : Tokenize(text)) {
    switch (t.kind) {
      case Token::Text:
        out += t.text;
        break;
      case Token::Open: {
        auto rgb = ParseColor(t.text);
        // An unknown colour is pushed too, as an empty entry, so that its closing tag pops that
        // entry and not the enclosing colour.
        stack.push_back(rgb);
        if (rgb) out += Ansi(*rgb);
        break;
      }
      case Token::Close: {
        // A closing tag with nothing open is dropped.
        if (stack.empty()) break;
        stack.pop_back();
        // The reset ends all colouring, so the enclosing colour must be sent again. With blue
        // inside red, closing blue emits a reset and then red; empty entries are passed over in
        // the search.
        out += "\x1b[0m";
        // Back to the enclosing colour, if any.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
          if (*it) {
            out += Ansi(**it);
            break;
          }
        break;
      }
    }
  }
  // Tags left open must not colour whatever the terminal prints next.
  if (!stack.empty()) out += "\x1b[0m";
  return out;
}

}  // namespace Quorvel::Platform::Log

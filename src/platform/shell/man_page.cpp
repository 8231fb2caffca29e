/*
 * Writes a manual page in roff from the parser's own options, description and footer, plus the
 * sections the program adds. ManPage lays out the headings and sends the words through Roff or,
 * for longer text, Paragraphs, so that they are not read as roff commands.
 */
#include "platform/shell/man_page.h"

#include <CLI/CLI.hpp>
#include <sstream>

namespace Quorvel::Platform {
namespace {

// Plain text as roff: backslashes and hyphens escaped (a hyphen in an option is a minus sign
// to man), and a line that would start with a control character guarded.
std::string Roff(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    // The zero-width \& keeps a line such as ".5 seconds" from being taken for a request.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
    lineStart = c == '\n';
  }
  return out;
}

// Turns blank lines into paragraph breaks: "a", blank, "b" becomes a, .PP, b. Blank lines before
// the first text are dropped.
void Paragraphs(std::ostringstream& page, const std::string& text) {
  std::istringstream in(text);
  bool first = true;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      if (!first) page << ".PP\n";
      continue;
    }
    page << Roff(line) << "\n";
    first = false;
  }
}

bool Shown(const CLI::Option* option) { return !option->get_group().empty(); }

}  // namespace

std::string ManPage(const CLI::App& app, const ManPageText& text) {
  std::string upper = text.name;
  // Through unsigned char, because toupper is undefined for negative values other than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::ostringstream page;
  // The empty quoted field is the date, so the page does not depend on the day it was made.
  page << ".TH " << upper << " " << text.section << " \"\" \""
       << Roff(text.name + " " + text.version) << "\" \"Games\"\n";
  page << ".SH NAME\n" << Roff(text.name) << " \\- " << Roff(text.summary) << "\n";
  page << ".SH SYNOPSIS\n.B " << Roff(text.name) << "\n.RI [ options ]\n";
  page << ".SH DESCRIPTION\n";
  Paragraphs(page, app.get_description());
  page << ".SH OPTIONS\n";
  for (const CLI::Option* option : app.get_options(Shown)) {
    page << ".TP\n.B " << Roff(option->get_name(false, true));
    // An option that can stand without a value, such as a flag, gets no value type after its name.
    if (option->get_expected_min() != 0 && !option->get_type_name().empty())
      page << " \\fI" << Roff(option->get_type_name()) << "\\fR";
    page << "\n" << Roff(option->get_description()) << "\n";
  }
  if (!app.get_footer().empty()) {
    page << ".SH CONTROLS\n";
    Paragraphs(page, app.get_footer());
  }
  for (const ManSection& section : text.extra) {
    page << ".SH " << Roff(section.title) << "\n";
    Paragraphs(page, section.text);
  }
  return page.str();
}

}  // namespace Quorvel::Platform

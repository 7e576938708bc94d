/*
 * Builds the label of a diff header line from a file's name, quoted only when it needs it, a TAB
 * and the local time of its last change.
 */
#include "cli/diff_header.hpp"

#include <array>
#include <cstdio>

namespace zormel::cli {
namespace {

bool NeedsQuotes(std::string_view name) {
  for (const char c : name) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from comparing as negative where char
    // is signed, which would quote them all.
    if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f' || c == '"' || c == '\\') return true;
  }
  return false;
}

std::string Quoted(std::string_view name) {
  // The two strings run in parallel: a TAB, found at index 2 here, takes the 't' at index 2 below.
  constexpr std::string_view kEscaped = "\a\b\t\n\v\f\r\"\\";
  constexpr std::string_view kEscapes = "abtnvfr\"\\";
  std::string quoted = "\"";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (const std::size_t escape = kEscaped.find(c); escape != std::string_view::npos) {
      quoted += '\\';
      quoted += kEscapes[escape];
    } else if (byte < ' ' || byte == 0x7f) {
      // Room for the backslash, three digits and the closing null: byte 0x01 becomes \001.
      std::array<char, 5> octal;
      std::snprintf(octal.data(), octal.size(), "\\%03o", byte);
      quoted += octal.data();
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

// As diff writes it: 2026-12-25 09:40:01.123456789 +0000.
std::string Timestamp(const timespec& time) {
  std::tm local{};
  ::localtime_r(&time.tv_sec, &local);
  std::array<char, 32> seconds, nanoseconds, zone;
  std::strftime(seconds.data(), seconds.size(), "%Y-%m-%d %H:%M:%S", &local);
  // Padded to nine digits, since these are decimals of a second: 5000 ns must read 000005000.
  std::snprintf(nanoseconds.data(), nanoseconds.size(), "%09ld", time.tv_nsec);
  std::strftime(zone.data(), zone.size(), "%z", &local);
  return std::string(seconds.data()) + '.' + nanoseconds.data() + ' ' + zone.data();
}

}  // namespace

std::string HeaderLabel(std::string_view name, const timespec& modified) {
  return (NeedsQuotes(name) ? Quoted(name) : std::string(name)) + '\t' + Timestamp(modified);
}

}  // namespace zormel::cli

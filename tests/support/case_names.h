// Names for the cases of a parameterised test, so that a case reads "DownMovesOneLine" in the test
// list, in ctest and in a failure, not "16-byte object <A4-5F ...>" that changes between runs.
//
// A case states its name once: a `name` member, or a `Name()` member function that builds it from
// the case's fields. The test file then names its cases and prints them by that name:
//
//   namespace {
//   using casenames::PrintTo;
//   struct MoveCase { const char* name; int from, to; };
//   ...
//   INSTANTIATE_TEST_SUITE_P(Moves, CursorMoveTest, ::testing::Values(...), CaseName{});
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// A test name may hold only letters, digits and underscores: every other character becomes '_'.
inline std::string CaseIdentifier(const std::string& text) {
  std::string identifier;
  for (char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    identifier += plain ? c : '_';
  }
  return identifier.empty() ? "_" : identifier;
}

namespace casenames {

template <typename Case>
concept HasName = requires(const Case& c) {
  std::string(c.name);
};
template <typename Case>
concept BuildsName = requires(const Case& c) {
  std::string(c.Name());
};

template <typename Case>
std::string NameOf(const Case& c) {
  if constexpr (HasName<Case>) {
    return std::string(c.name);
  } else {
    return std::string(c.Name());
  }
}

// How the test framework prints a named case (found beside the case's type through
// `using casenames::PrintTo;` in the test file's namespace).
template <typename Case>
requires HasName<Case> || BuildsName<Case>
void PrintTo(const Case& c, std::ostream* out) {
  *out << NameOf(c);
}

}  // namespace casenames

// The name generator of INSTANTIATE_TEST_SUITE_P for named cases.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseIdentifier(casenames::NameOf(info.param));
  }
};

// The language the programs speak, kept for the platform's own screens and for programs that
// load no language pack of their own (the skin editor).
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

namespace fw {

namespace {

constexpr const char* kRussianCode = "ru";

struct LanguageState {
  std::string code;
};
LanguageState language;

const bool kRegistered = [] {
  internal::AddResetHook([] { language = LanguageState{}; });
  return true;
}();

}  // namespace

void SetInterfaceLanguage(const char* code) {
  language.code = code != nullptr ? code : "";
}

const char* InterfaceLanguage() {
  return language.code.c_str();
}

bool InterfaceSpeaksEnglish() {
  return !language.code.empty() && language.code != kRussianCode;
}

}  // namespace fw

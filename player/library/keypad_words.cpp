#include "player/library/keypad_words.h"

#include <cstdint>

namespace player::library {

namespace {

constexpr char32_t kNoLetter = 0;

// Latin letters with accents (U+00C0..U+00FF and U+0100..U+017F) as their base letters; a space
// for the two signs among them.
constexpr std::string_view kLatin1Letters =
    "aaaaaaaceeeeiiiidnooooo ouuuuytsaaaaaaaceeeeiiiidnooooo ouuuuyty";
constexpr std::string_view kLatinExtendedLetters =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkklllllll"
    "lllnnnnnnnnnoooooooorrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
constexpr char32_t kLatin1First = 0xC0;
constexpr char32_t kLatinExtendedFirst = 0x100;
constexpr char32_t kLatinExtendedEnd = 0x180;

// The keys of the Russian alphabet а..я (U+0430..U+044F), four letters a key.
constexpr std::string_view kCyrillicKeys = "22223333444455556666777788889999";
constexpr char32_t kCyrillicCapitalA = 0x410;
constexpr char32_t kCyrillicSmallA = 0x430;
constexpr char32_t kCyrillicAlphabetSize = 32;
constexpr char32_t kCyrillicSmallIo = 0x451;  // ё, on the key of е
constexpr char32_t kCyrillicCapitalIo = 0x401;
struct ExtraLetter {
  char32_t letter;
  char key;
};
// The letters of the other Cyrillic alphabets phones sold in the region wrote, on the key of the
// Russian letter they sit beside.
constexpr ExtraLetter kCyrillicExtras[] = {
    {0x454, '3'}, {0x404, '3'},  // є on е
    {0x456, '4'}, {0x406, '4'},  // і on и
    {0x457, '4'}, {0x407, '4'},  // ї on и
    {0x491, '2'}, {0x490, '2'},  // ґ on г
    {0x45E, '6'}, {0x40E, '6'},  // ў on у
};

// The key of the Latin letters a..z.
constexpr std::string_view kLatinKeys = "22233344455566677778889999";

// Decodes the code point at `text[*at]`, moving past it; a broken sequence gives U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t* at) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(*at);
  int length = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 0;
  constexpr char32_t kReplacement = 0xFFFD;
  if (length == 0 || *at + static_cast<std::size_t>(length) > text.size()) {
    ++*at;
    return kReplacement;
  }
  char32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    std::uint8_t next = byte(*at + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) {
      ++*at;
      return kReplacement;
    }
    point = (point << 6) | (next & 0x3F);
  }
  *at += static_cast<std::size_t>(length);
  return point;
}

// The base Latin letter (lower case) of a code point, or kNoLetter.
char32_t LatinBase(char32_t point) {
  if (point >= 'A' && point <= 'Z') return point - 'A' + 'a';
  if (point >= 'a' && point <= 'z') return point;
  char base = ' ';
  if (point >= kLatin1First && point < kLatinExtendedFirst) {
    base = kLatin1Letters[point - kLatin1First];
  } else if (point >= kLatinExtendedFirst && point < kLatinExtendedEnd) {
    base = kLatinExtendedLetters[point - kLatinExtendedFirst];
  }
  return base == ' ' ? kNoLetter : static_cast<char32_t>(base);
}

// The digit key a code point is typed with, or 0 when none.
char KeyOf(char32_t point) {
  if (point >= '0' && point <= '9') return static_cast<char>(point);
  char32_t latin = LatinBase(point);
  if (latin != kNoLetter) return kLatinKeys[latin - 'a'];
  if (point >= kCyrillicCapitalA && point < kCyrillicCapitalA + kCyrillicAlphabetSize) {
    return kCyrillicKeys[point - kCyrillicCapitalA];
  }
  if (point >= kCyrillicSmallA && point < kCyrillicSmallA + kCyrillicAlphabetSize) {
    return kCyrillicKeys[point - kCyrillicSmallA];
  }
  if (point == kCyrillicSmallIo || point == kCyrillicCapitalIo) return '3';
  for (const ExtraLetter& extra : kCyrillicExtras) {
    if (extra.letter == point) return extra.key;
  }
  return 0;
}

}  // namespace

std::string KeypadWords(std::string_view text) {
  std::string words;
  bool inWord = false;
  for (std::size_t at = 0; at < text.size();) {
    char key = KeyOf(NextCodePoint(text, &at));
    if (key == 0) {
      inWord = false;
      continue;
    }
    if (!inWord && !words.empty()) words += ' ';
    words += key;
    inWord = true;
  }
  return words;
}

bool IsKeypadQuery(std::string_view query) {
  if (query.empty()) return false;
  for (char c : query) {
    if (c < '2' || c > '9') return false;
  }
  return true;
}

}  // namespace player::library

// Texts: 8-bit texts in the phone code page (Windows-1251), UTF-8 for host file names and peers,
// and WideString, UTF-16 with a capacity fixed at creation. Every write into a WideString is cut
// at its capacity; every 8-bit write is cut at its buffer's size and terminated. UTF-8 is decoded
// strictly: an invalid or truncated sequence becomes U+FFFD and decoding never reads past the
// terminating zero.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

namespace fw {

namespace {

// Every failed decode yields this character. Cp1251Byte also keeps it from mapping back to the one
// unassigned byte of the table below.
constexpr char16_t REPLACEMENT = 0xFFFD;

// Windows-1251, bytes 0x80..0xFF. 0x98 is unassigned.
constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Bytes below 0x80 are their own code point. The rest index the table from 0, so byte 0x80 is
// entry 0 and byte 0xFF is entry 127.
char16_t Cp1251Char(unsigned char c) {
  return c < 0x80 ? static_cast<char16_t>(c) : kCp1251High[c - 0x80];
}

// The phone code page's byte for a character, or '?' when it has none.
char Cp1251Byte(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  // One contiguous run of 64 characters maps to bytes 0xC0..0xFF by offset, so these skip the
  // linear scan below: U+0411 gives 0xC0 + 1 = 0xC1.
  if (c >= 0x410 && c <= 0x44F) return static_cast<char>(0xC0 + (c - 0x410));
  // A linear scan of the 128 entries, where the first matching entry gives the byte.
  for (int i = 0; i < 128; ++i) {
    // The table marks its unassigned byte with U+FFFD, so that value must not map back to it.
    // U+FFFD falls through to '?' like any character the page lacks.
    if (kCp1251High[i] == c && c != REPLACEMENT) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Decodes one UTF-8 character starting at s[*pos]; the text ends at `end` or at a zero byte.
// Moves *pos past the character, or past one byte for an invalid sequence.
char32_t DecodeUtf8(const unsigned char* s, std::size_t end, std::size_t* pos) {
  std::size_t i = *pos;
  unsigned char c = s[i];
  // ASCII, a zero byte included, is one byte and its own value.
  if (c < 0x80) {
    *pos = i + 1;
    return c;
  }
  // extra counts the continuation bytes the lead byte announces. minimum is the smallest value
  // that needs this many bytes, so a longer-than-needed form is refused below.
  int extra = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1, value = c & 0x1F, minimum = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, value = c & 0x0F, minimum = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, value = c & 0x07, minimum = 0x10000;
  } else {
    *pos = i + 1;
    // This branch is reached by a continuation byte (10xxxxxx) or by a byte from 0xF8 up, neither
    // of which starts a sequence; only that one byte is consumed.
    return REPLACEMENT;
  }
  for (int k = 1; k <= extra; ++k) {
    // The zero test stops at the terminator even when end is SIZE_MAX, as Utf8ToWide passes it.
    // For example, E2 82 00 fails at k = 2 and leaves *pos on the zero byte, so the caller sees
    // the end.
    if (i + k >= end || s[i + k] == 0 || (s[i + k] & 0xC0) != 0x80) {
      *pos = i + k;  // resume at the byte that broke the sequence
      return REPLACEMENT;
    }
    // Each continuation byte adds its low six bits: E2 82 AC gives ((0x2 << 6 | 0x02) << 6) | 0x2C
    // = 0x20AC.
    value = (value << 6) | (s[i + k] & 0x3F);
  }
  *pos = i + extra + 1;
  // The whole sequence is consumed before these checks, so a rejected one is skipped as a unit: C0
  // 80 decodes to 0, below its minimum of 0x80, and both bytes yield one U+FFFD. Values past
  // U+10FFFF and surrogate code points are refused too.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return REPLACEMENT;
  }
  return value;
}

// Writes 1 to 4 bytes by range. The callers here pass values from DecodeUtf8, DecodeUtf16 or
// Cp1251Char, all at most U+10FFFF. For example, U+0416 becomes 0xC0|0x10 = 0xD0, then 0x80|0x16 =
// 0x96.
void AppendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Appends one character as UTF-16 unless that would pass `limit` characters. False when cut.
bool AppendUtf16(std::u16string* out, char32_t c, std::size_t limit) {
  // A character above U+FFFF needs a surrogate pair, and both units must fit. With one slot left,
  // such a character is refused whole instead of leaving half a pair.
  std::size_t need = c >= 0x10000 ? 2 : 1;
  if (out->size() + need > limit) return false;
  if (c >= 0x10000) {
    // The pair comes from the 20-bit offset: U+1F600 becomes 0xD800 + 0x3D = 0xD83D and 0xDC00 +
    // 0x200 = 0xDE00.
    c -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out->push_back(static_cast<char16_t>(c));
  }
  return true;
}

// Reads one character of UTF-16 text at *pos; a lone surrogate becomes U+FFFD.
char32_t DecodeUtf16(const std::u16string& s, std::size_t* pos) {
  char16_t c = s[*pos];
  *pos += 1;
  // A high surrogate joins only a following low one. The bounds test keeps a high surrogate at the
  // very end from reading past the text.
  if (c >= 0xD800 && c <= 0xDBFF && *pos < s.size() && s[*pos] >= 0xDC00 && s[*pos] <= 0xDFFF) {
    char32_t value = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[*pos] - 0xDC00);
    *pos += 1;
    return value;
  }
  // A lone half, high or low, yields U+FFFD and consumes one unit.
  if (c >= 0xD800 && c <= 0xDFFF) return REPLACEMENT;
  return c;
}

// A negative maxChars sets no extra limit, and the capacity always caps. Capacity 10 with maxChars
// 4 gives 4; with -1 it gives 10.
std::size_t Limit(const WideString* ws, int maxChars) {
  std::size_t limit = ws->capacity;
  if (maxChars >= 0) limit = std::min<std::size_t>(limit, static_cast<std::size_t>(maxChars));
  return limit;
}

}  // namespace

// Returns the characters actually written, not the length vsnprintf would need: with size 8, an
// 11-character result stores 7 characters and the terminator and returns 7. A null dst or a zero
// size writes nothing.
int FormatText(char* dst, std::size_t size, const char* format, ...) {
  if (dst == nullptr || size == 0) return 0;
  std::va_list args;
  va_start(args, format);
  int n = std::vsnprintf(dst, size, format, args);
  va_end(args);
  // An encoding error gives a negative result, and dst is then left as an empty string.
  if (n < 0) {
    dst[0] = 0;
    return 0;
  }
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), size - 1));
}

// The capacity is clamped to 0..0xFFFF to fit its 16-bit field, so 70000 becomes 65535 and -5
// becomes 0. The caller owns the result and frees it with WideFree.
WideString* WideAlloc(int capacity) {
  auto ws = std::make_unique<WideString>();
  ws->capacity = static_cast<std::uint16_t>(std::clamp(capacity, 0, 0xFFFF));
  ws->text.reserve(ws->capacity);
  return ws.release();
}

// Taking ownership in a unique_ptr deletes the string when the function returns. A null pointer is
// allowed.
void WideFree(WideString* ws) {
  std::unique_ptr<WideString> owned(ws);
}

void WideCopy(WideString* dst, const WideString* src) {
  if (dst == nullptr) return;
  if (src == nullptr) {
    dst->text.clear();
    return;
  }
  // The cut is at dst's capacity, not src's: copying 10 units into a capacity of 4 keeps the first
  // 4.
  std::u16string text = src->text.substr(0, dst->capacity);
  // Never leave half of a surrogate pair at the end.
  if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
  dst->text = std::move(text);
}

// Counts UTF-16 units, so a surrogate pair counts as 2.
int WideLength(const WideString* ws) {
  return ws == nullptr ? 0 : static_cast<int>(ws->text.size());
}

void WideFormat(WideString* ws, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  WideFormatV(ws, format, args);
  va_end(args);
}

// Builds the result in a local string and replaces ws->text only at the end. Literal format bytes
// and %s, %t and %c arguments are read as the phone code page, while %w copies another WideString.
// Once one character does not fit, full stays set and nothing more is written, so the result is
// always a prefix of the whole output.
void WideFormatV(WideString* ws, const char* format, std::va_list args) {
  if (ws == nullptr) return;
  std::u16string out;
  const std::size_t limit = ws->capacity;
  bool full = false;
  auto put = [&](char32_t c) {
    if (!full && !AppendUtf16(&out, c, limit)) full = true;
  };
  auto put8 = [&](const char* text) {
    if (text == nullptr) text = "(null)";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && !full; ++p) {
      put(Cp1251Char(*p));
    }
  };
  for (const char* f = format == nullptr ? "" : format; *f != 0 && !full; ++f) {
    if (*f != '%') {
      put(Cp1251Char(static_cast<unsigned char>(*f)));
      continue;
    }
    const char* start = f;
    ++f;
    bool leftAlign = false;
    bool zeroPad = false;
    // Only the '-' and '0' flags are known; either may repeat, in any order.
    for (; *f == '-' || *f == '0'; ++f) {
      if (*f == '-') leftAlign = true;
      if (*f == '0') zeroPad = true;
    }
    int width = 0;
    // Width digits accumulate under a ceiling of 255, so a huge width cannot overflow int: %99999d
    // pads to 255.
    for (; *f >= '0' && *f <= '9'; ++f) width = std::min(width * 10 + (*f - '0'), 255);
    while (*f == 'l' || *f == 'h') ++f;
    std::string number;
    switch (*f) {
      case 't':
      case 's':
        put8(va_arg(args, const char*));
        continue;
      // Decoding to code points and re-encoding means a surrogate pair at the capacity edge is
      // dropped whole by AppendUtf16.
      case 'w': {
        const WideString* w = va_arg(args, const WideString*);
        if (w != nullptr) {
          std::size_t pos = 0;
          while (pos < w->text.size() && !full) put(DecodeUtf16(w->text, &pos));
        }
        continue;
      }
      case 'c':
        put(Cp1251Char(static_cast<unsigned char>(va_arg(args, int))));
        continue;
      case '%':
        put(u'%');
        continue;
      case 'i':
      case 'd':
        number = std::to_string(va_arg(args, int));
        break;
      case 'u':
        number = std::to_string(va_arg(args, unsigned int));
        break;
      case 'x':
      case 'X': {
        char buffer[16];
        // Uses the standard %x or %X of the argument without this layer's flags. Padding is
        // applied below, as for decimals.
        std::snprintf(buffer, sizeof buffer, *f == 'x' ? "%x" : "%X", va_arg(args, unsigned int));
        number = buffer;
        break;
      }
      default:
        // Not a conversion this layer knows: written as it stands.
        for (const char* p = start; p <= f && *p != 0; ++p) put(static_cast<unsigned char>(*p));
        // A '%' at the end of the format leaves f on the terminator. Stepping back one keeps the
        // loop's ++f from moving past it.
        if (*f == 0) --f;
        continue;
    }
    // Padding applies to numbers only; a width given with %s, %w or %c is read and ignored.
    int padding = width - static_cast<int>(number.size());
    if (padding > 0 && !leftAlign) {
      if (zeroPad) {
        // Zeros go after a minus sign, so -42 with %06d becomes -00042.
        std::size_t sign = (number[0] == '-') ? 1 : 0;
        number.insert(sign, static_cast<std::size_t>(padding), '0');
      } else {
        number.insert(0, static_cast<std::size_t>(padding), ' ');
      }
    }
    for (char c : number) put(static_cast<unsigned char>(c));
    // Left alignment pads with spaces after the number and ignores '0': %-5d of 42 gives 42
    // followed by three spaces.
    if (padding > 0 && leftAlign) {
      for (int i = 0; i < padding; ++i) put(u' ');
    }
  }
  ws->text = std::move(out);
}

// Each byte becomes one unit, so the cut is exact: maxChars 3 on abcdef keeps abc.
void TextToWide(WideString* ws, const char* text, int maxChars) {
  if (ws == nullptr) return;
  ws->text.clear();
  if (text == nullptr) return;
  std::size_t limit = Limit(ws, maxChars);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
       *p != 0 && ws->text.size() < limit; ++p) {
    ws->text.push_back(Cp1251Char(*p));
  }
}

// Writes at most size - 1 bytes and always terminates. Each character the phone code page lacks
// becomes '?'. A surrogate pair is decoded first, so it yields one byte, not two.
int WideToText(char* dst, std::size_t size, const WideString* ws) {
  if (dst == nullptr || size == 0) return 0;
  std::size_t n = 0;
  if (ws != nullptr) {
    std::size_t pos = 0;
    while (pos < ws->text.size() && n + 1 < size) {
      dst[n++] = Cp1251Byte(DecodeUtf16(ws->text, &pos));
    }
  }
  dst[n] = 0;
  return static_cast<int>(n);
}

// Stops at the first character that does not fit rather than skipping it, so the result stays a
// prefix of the text.
void Utf8ToWide(WideString* ws, const char* utf8, int maxChars) {
  if (ws == nullptr) return;
  ws->text.clear();
  if (utf8 == nullptr) return;
  std::size_t limit = Limit(ws, maxChars);
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  std::size_t pos = 0;
  while (s[pos] != 0) {
    // With SIZE_MAX as end, the zero byte is the only stop. The loop test and DecodeUtf8's own
    // zero test keep reading within the terminated string.
    char32_t c = DecodeUtf8(s, SIZE_MAX, &pos);
    if (!AppendUtf16(&ws->text, c, limit)) break;
  }
}

// Copies whole characters only. With size 4 and the text aЖb, 'a' takes 1 byte and 'Ж' takes 2;
// 'b' would then need 3 + 1 + 1 = 5 bytes and is left out, giving aЖ. The return is the byte count
// without the terminator.
int WideToUtf8(char* dst, std::size_t size, const WideString* ws) {
  if (dst == nullptr || size == 0) return 0;
  std::size_t n = 0;
  if (ws != nullptr) {
    std::size_t pos = 0;
    std::string one;
    while (pos < ws->text.size()) {
      one.clear();
      AppendUtf8(&one, DecodeUtf16(ws->text, &pos));
      if (n + one.size() + 1 > size) break;  // whole characters only
      std::memcpy(dst + n, one.data(), one.size());
      n += one.size();
    }
  }
  dst[n] = 0;
  return static_cast<int>(n);
}

// Gives the UTF-8 byte count without a terminator, found by encoding the whole text. A lone
// surrogate counts as the 3 bytes of U+FFFD.
int Utf8Length(const WideString* ws) {
  return ws == nullptr ? 0 : static_cast<int>(Utf16ToUtf8(ws->text).size());
}

std::string Cp1251ToUtf8(const std::string& text) {
  std::string out;
  // Each byte becomes at least one UTF-8 byte, so the input size is a lower bound for the
  // reservation.
  out.reserve(text.size());
  for (unsigned char c : text) AppendUtf8(&out, Cp1251Char(c));
  return out;
}

namespace {

// Calls take(c) for every character of the UTF-8 text; zero bytes inside it are characters too.
template <typename Take>
void EachUtf8Char(const std::string& text, Take take) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (s[pos] == 0) {
      take(U'\0');
      ++pos;
    } else {
      // Using the string's size as end turns a sequence cut by the end of the string into U+FFFD
      // instead of a read past it.
      take(DecodeUtf8(s, text.size(), &pos));
    }
  }
}

}  // namespace

// Characters the page lacks and undecodable sequences both become '?', while a zero byte stays a
// zero byte.
std::string Utf8ToCp1251(const std::string& text) {
  std::string out;
  EachUtf8Char(text, [&](char32_t c) { out.push_back(Cp1251Byte(c)); });
  return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  // SIZE_MAX as the limit means nothing is ever cut.
  EachUtf8Char(text, [&](char32_t c) { AppendUtf16(&out, c, SIZE_MAX); });
  return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) AppendUtf8(&out, DecodeUtf16(text, &pos));
  return out;
}

bool IsValidUtf8(const std::string& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A zero byte makes the text invalid, even though UTF-8 can encode it.
    if (s[pos] == 0) return false;
    std::size_t before = pos;
    char32_t c = DecodeUtf8(s, text.size(), &pos);
    // Only EF BF BD decodes to U+FFFD in exactly three bytes starting with 0xEF. Any failure
    // either consumes fewer bytes or starts with another lead byte; the overlong E0 80 80, for
    // example, consumes three but starts with 0xE0.
    if (c == REPLACEMENT) {
      // A literal U+FFFD is valid; a decoding failure is not.
      bool literal =
          pos - before == 3 && s[before] == 0xEF && s[before + 1] == 0xBF && s[before + 2] == 0xBD;
      if (!literal) return false;
    }
  }
  return true;
}

namespace internal {

std::string EightBitToUtf8(const std::string& text) {
  // Text that is already valid UTF-8, pure ASCII included, passes unchanged, and anything else is
  // taken as phone code page bytes. A text with a zero byte always takes the second path.
  return IsValidUtf8(text) ? text : Cp1251ToUtf8(text);
}

// Only A-Z fold to a-z; bytes from 0x80 up must match exactly.
bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace internal

}  // namespace fw
